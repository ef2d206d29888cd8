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
    int heapSlot = -1;             // where it sits in the heap, -1 once out of it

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

class Decimator {
public:
    Mesh* mesh = nullptr;
    std::vector<EdgeCandidate*> heap;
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
    void takeTop();
    void kill(EdgeCandidate* c);

    HeapRepair repair_ = HeapRepair::ChangedSlots;
    DecimationStats stats_;
    std::vector<Quadric> quadrics_;                         // one per vertex, in list order
    std::unique_ptr<EdgeCandidate[]> candidates_;           // one per edge
    std::vector<int> pendingSlots_;                         // max-heap of slots to sift
    std::vector<std::uint8_t> pendingMark_;                 // slot already pending
    mutable std::vector<const Vertex*> aroundU_;            // scratch of canCollapse
    mutable std::vector<const Vertex*> aroundV_;
};

}  // namespace tessary
