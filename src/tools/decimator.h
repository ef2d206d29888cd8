#pragma once
// Decimation of a triangle mesh by quadric-error edge collapse.
//
// Every vertex gets a quadric (the planes of its faces, plus one plane per boundary edge at
// it, standing on the edge perpendicular to the edge's face), every edge a candidate (the
// best of midpoint, first end, second end under the summed quadric of its two ends), and
// the candidates sit in a binary min-heap on cost. The run collapses the cheapest edge
// whose collapse keeps the surface a manifold, recomputes the candidates around the
// surviving vertex, and stops at the target face count or when every remaining edge has
// been refused in a row.
//
// Preconditions: the mesh is all triangles, consistent (built without
// MeshFlags::BadBoundary) and its face normals are current. The work slots of vertices and
// half-edges hold the quadrics and candidates during run() and are null again afterwards.
//
// Cost: building is linear; each collapse or refusal repairs the heap only at the slots
// whose keys changed (a few sifts of O(log n)), so a run is O(n log n). The repaired heap is
// bit for bit the array that re-heapifying all slots would give, so results do not depend
// on the repair (HeapRepair::FullHeapify, for tests, does the full rebuild every time).

#include <cstdint>
#include <memory>
#include <vector>

#include "mesh/mesh.h"
#include "tools/quadric.h"

namespace tessary {

// One per edge, shared by both of its half-edges through their work slots.
class EdgeCandidate {
public:
    HalfEdge* halfEdge = nullptr;  // null once the edge is gone: the candidate is dead
    Vector3 position;              // where the merged vertex goes
    double cost = 0.0;             // the heap key

    EdgeCandidate() = default;
    EdgeCandidate(const EdgeCandidate&) = delete;
    EdgeCandidate& operator=(const EdgeCandidate&) = delete;
    virtual ~EdgeCandidate() = default;

    // Recomputes position and cost from the quadrics (in the vertices' work slots) and
    // positions of the two ends. A dead candidate gets cost -2000 and keeps its position.
    void update();
};

enum class HeapRepair {
    ChangedSlots,  // sift only where keys changed (the normal way)
    FullHeapify,   // re-heapify every slot after every change (test reference)
};

// What a run did, for reports and tests.
struct DecimationStats {
    std::int64_t collapses = 0;
    std::int64_t refusals = 0;
};

// One heap slot: the candidate and, beside it, its key, so that sifting reads and moves
// one small array and never follows a pointer into the scattered candidates.
struct HeapSlot {
    double cost = 0.0;
    EdgeCandidate* candidate = nullptr;
};

class Decimator {
public:
    Mesh* mesh = nullptr;
    std::vector<HeapSlot> heap;  // slot keys equal their candidates' costs whenever a sift runs
    int capacity = 0;
    int count = 0;
    int faces = 0;

    Decimator() = default;
    explicit Decimator(Mesh& m, HeapRepair repair = HeapRepair::ChangedSlots) : mesh(&m), repair_(repair) {}
    Decimator(const Decimator&) = delete;
    Decimator& operator=(const Decimator&) = delete;
    virtual ~Decimator();

    // Collapses edges until the mesh has `target` faces or no collapse is allowed. Returns at
    // once, touching nothing, when target <= 3 or target >= the face count.
    void run(int target);

    void buildQuadrics();
    void buildQueue();
    void siftDown(int i);
    void heapify();
    // A heap of detached candidates with these costs in slot order, not yet ordered (for
    // tests of the heap alone); candidate(i) is the one that started in slot i.
    void loadHeap(const std::vector<double>& costs);
    EdgeCandidate* candidate(int i) { return &candidates_[static_cast<std::size_t>(i)]; }

    // True when collapsing h's edge keeps the mesh a consistent manifold.
    bool canCollapse(const HalfEdge* h) const;
    // Merges h.twin.origin into h.origin, removing the edge with its one or two faces.
    // Returns the surviving vertex (its position is left for the caller to set).
    Vertex* collapse(HalfEdge* h);
    // Recomputes the candidate of every edge at u.
    void updateAround(Vertex* u);
    // Frees the quadrics and empties every vertex and half-edge work slot.
    void release();

    const DecimationStats& stats() const { return stats_; }

private:
    // Restores heap order after the keys of some slots changed: a full heapify, or sifts
    // at the changed slots and the parents they disturb, highest slot first.
    void markChanged(int slot);
    void repairHeap();
    bool siftDownMoved(int i);
    void placeInSlot(int slot, EdgeCandidate* c);
    void refreshAllKeys();
    int& slotOf(const EdgeCandidate* c) { return slotOf_[static_cast<std::size_t>(c - candidates_.get())]; }
    void takeTop();
    void kill(EdgeCandidate* c);

    HeapRepair repair_ = HeapRepair::ChangedSlots;
    DecimationStats stats_;
    std::vector<Quadric> quadrics_;                         // one per vertex, in list order
    std::unique_ptr<EdgeCandidate[]> candidates_;           // one per edge
    // Where each candidate (by its index in candidates_) sits in the heap, -1 once out of
    // it. Beside the candidates rather than in them, so that a sift writes into one small
    // array and not into scattered candidate records.
    std::vector<int> slotOf_;
    std::vector<int> pendingSlots_;                         // max-heap of slots to sift
    std::vector<std::uint8_t> pendingMark_;                 // slot already pending
    mutable std::vector<const Vertex*> aroundU_;            // scratch of canCollapse
    mutable std::vector<const Vertex*> aroundV_;
};

}  // namespace tessary
