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
// half-edges hold the quadrics and candidates from buildQuadrics()/buildQueue() until
// release(), and are null again afterwards.
//
// Cost: building is linear; each collapse or refusal repairs the heap only at the slots
// whose keys changed (IndexedHeap), so a run is O(n log n) plus the fans it walks. The link
// check compares all pairs of neighbours of the edge's two ends while the fans are small;
// beyond that it walks the smaller fan and, for the larger one, whichever is shorter: its
// own fan or the fans of the smaller end's neighbours. So a vertex that
// gathers thousands of collapses (flat regions) does not make every check around it walk
// its whole fan.

#include <cstdint>
#include <memory>
#include <vector>

#include "mesh/mesh.h"
#include "tools/indexed_heap.h"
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
    ~EdgeCandidate() = default;

    // Recomputes position and cost from the quadrics (in the vertices' work slots) and
    // positions of the two ends. A dead candidate gets cost -2000 and keeps its position.
    void update();
};

// What a run did, for reports and tests.
struct DecimationStats {
    std::int64_t collapses = 0;
    std::int64_t refusals = 0;
    int largestFan = 0;  // the most half-edges that ever left one vertex during the run
};

class Decimator {
public:
    Mesh* mesh = nullptr;
    int edgesAtStart = 0;  // candidates made by buildQueue(): the edges when the run started
    int faces = 0;         // the running face count

    Decimator() = default;
    explicit Decimator(Mesh& m) : mesh(&m) {}
    Decimator(const Decimator&) = delete;
    Decimator& operator=(const Decimator&) = delete;
    ~Decimator();

    // Collapses edges until the mesh has `target` faces or no collapse is allowed. Returns at
    // once, touching nothing, when target <= 3 or target >= the face count.
    // Reports to `progress` and stops at its check points; a cancel (OperationCancelled)
    // empties the work slots and leaves the mesh part-way decimated.
    void run(int target, Progress& progress = noProgress());

    void buildQuadrics(Progress& progress = noProgress());
    void buildQueue(Progress& progress = noProgress());

    // The queued candidates: heap slots 0 .. queuedCount()-1.
    int queuedCount() const { return queue_.size(); }
    EdgeCandidate* candidateInSlot(int slot) { return &candidates_[static_cast<std::size_t>(queue_.itemAt(slot))]; }
    double keyInSlot(int slot) const { return queue_.keyAt(slot); }

    // True when collapsing h's edge keeps the mesh a consistent manifold. Needs
    // buildQuadrics() (the fan sizes are kept beside the quadrics).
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
    void collapseTo(int target, Progress& progress);
    int indexOf(const Vertex* v) const;
    int candidateIndex(const EdgeCandidate* c) const { return static_cast<int>(c - candidates_.get()); }
    // Sets the candidate's key in the queue from its cost.
    void requeue(const EdgeCandidate* c) { queue_.setKey(candidateIndex(c), c->cost); }
    // The edge is gone: its candidate sinks to cost 0 and is dropped when it surfaces.
    void retireCandidate(EdgeCandidate* c);
    bool isNeighbour(const Vertex* a, const Vertex* b) const;
    template <typename Allowed>
    bool linkHoldsByPairs(const Vertex* u, const Vertex* v, Allowed allowed) const;
    int& fanSize(const Vertex* v) { return fanSize_[static_cast<std::size_t>(indexOf(v))]; }
    int fanSize(const Vertex* v) const { return fanSize_[static_cast<std::size_t>(indexOf(v))]; }

    DecimationStats stats_;
    IndexedHeap queue_;
    std::vector<Quadric> quadrics_;                // one per vertex, in list order
    std::unique_ptr<EdgeCandidate[]> candidates_;  // one per edge
    // Beside the quadrics, by vertex: the half-edges leaving it (kept through collapses),
    // and the link check that last marked it as a neighbour.
    std::vector<int> fanSize_;
    mutable std::vector<std::uint32_t> neighbourMark_;
    mutable std::uint32_t markStamp_ = 0;
    mutable std::vector<const Vertex*> aroundU_;  // scratch of the check on small fans
    mutable std::vector<const Vertex*> aroundV_;
};

}  // namespace tessary
