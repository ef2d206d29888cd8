#pragma once
// Quadric-error edge-collapse decimation on the mesh. Every decision is fixed (the
// recorded command-line results compare the saved files byte for byte): the quadrics, the
// candidate per edge and the heap over them with its tie-breaks, the link check, the
// collapses in their order and the positions, and so the surviving records and their order
// after compaction.
//
// The run holds the metric and the order; the mesh changes its own records (Mesh::collapse).
// The run owns its side arrays, all contiguous and indexed by handle: a quadric and a fan size
// per vertex, a candidate number per half-edge, and per candidate its half-edge, position and
// cost; and for each vertex whose fan grew wide, a list of its half-edges. Nothing is
// allocated per candidate. The quadrics, the first costs and the normals at the end are
// computed on all cores (each value by one thread, with its sums in the sequential order); the
// collapses run in their one exact order.
//
// Preconditions: all triangles, built regular (without
// MeshFlags::BadBoundary), face normals current. A finished run leaves the mesh compacted with
// its derived geometry current.

#include <cstdint>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/progress.h"
#include "tools/candidate_queue.h"
#include "tools/outgoing_lists.h"
#include "tools/quadric.h"

namespace tessary {

struct DecimationStats {
    std::int64_t collapses = 0;
    std::int64_t refusals = 0;
    int largestFan = 0;  // the most half-edges that ever left one vertex during the run
};

class Decimator {
public:
    explicit Decimator(Mesh& mesh) : mesh_(&mesh) {}
    Decimator(const Decimator&) = delete;
    Decimator& operator=(const Decimator&) = delete;

    // Collapses edges until the mesh has `target` faces or no collapse is allowed; true when
    // the target was reached. Returns false at once, touching nothing, when target <= 3 or
    // target >= the face count. A cancel throws OperationCancelled from a check point and
    // leaves the mesh for the caller to restore (its records may be half decimated, but every
    // array is whole).
    bool run(int target, Progress& progress = noProgress());

    const DecimationStats& stats() const { return stats_; }

    // The next run also writes every call of its queue to `recording` (null: none).
    void recordQueueInto(QueueRecording* recording) { queueRecording_ = recording; }

private:
    static constexpr std::uint32_t kDead = 0xffffffffU;

    void buildQuadrics();
    void buildCandidates();
    void collapseTowards(int target, Progress& progress);
    void release();

    // The candidate's position and cost from the quadrics and positions of its edge's ends.
    void updateCandidate(std::uint32_t c);
    // The best of midpoint, first end and second end under q.
    void place(std::uint32_t c, const Quadric& q, const Vector3& first, const Vector3& second);
    void requeue(std::uint32_t c) { queue_.setKey(static_cast<int>(c), placement_[c].cost); }
    void retireCandidate(std::uint32_t c);
    void updateAround(VertexId u);
    void lookAhead();

    bool canCollapse(HalfEdgeId h) const;
    template <typename Allowed>
    bool linkHoldsByPairs(VertexId u, VertexId v, Allowed allowed) const;
    bool isNeighbour(VertexId a, VertexId b) const;
    struct FanEdge;
    // Marks the other ends of `fan`, the fan of v; they stay v's marks until the next collapse.
    void markNeighbours(VertexId v, const std::vector<FanEdge>& fan) const;
    VertexId collapse(HalfEdgeId h);
    void colorAtPlacement(HalfEdgeId h, const Vector3& placement);

    int& fanSize(VertexId v) { return fanSize_[v.index()]; }
    int fanSize(VertexId v) const { return fanSize_[v.index()]; }

    Mesh* mesh_;
    int faces_ = 0;
    DecimationStats stats_;
    CandidateQueue queue_;
    QueueRecording* queueRecording_ = nullptr;
    // By vertex.
    std::vector<Quadric> quadrics_;
    std::vector<int> fanSize_;  // half-edges leaving it, kept through collapses
    mutable std::vector<std::uint32_t> neighbourMark_;
    mutable std::uint32_t markStamp_ = 0;
    mutable VertexId markedFor_;   // whose neighbours the current marks are (none after a collapse)
    mutable int checksAtFan_ = 0;  // link checks at the vertex of fan_ since the last collapse
    // By half-edge: its edge's candidate, doubled, plus one on the candidate's own half-edge,
    // so that the walk around a vertex learns which end comes first without reading the
    // candidate's half-edge.
    std::vector<std::uint32_t> candidateOf_;
    static std::uint32_t leading(std::uint32_t c) { return 2 * c + 1; }
    static std::uint32_t trailing(std::uint32_t c) { return 2 * c; }
    static std::uint32_t candidateIn(std::uint32_t entry) { return entry >> 1; }
    static bool isLeading(std::uint32_t entry) { return (entry & 1U) != 0; }
    // By candidate: the half-edge it collapses along (kDead once the edge is gone), and where
    // the merged vertex goes with the heap key, together in half a cache line: the updates
    // around a vertex write both.
    std::vector<std::uint32_t> halfEdge_;
    struct alignas(32) Placement {
        Vector3 position;
        double cost = 0.0;
    };
    std::vector<Placement> placement_;
    // The edges lookAhead() is fetching, by stage.
    std::vector<std::uint32_t> aheadCandidates_;
    std::vector<HalfEdgeId> aheadRecords_;
    // The fan updateAround() walked: each half-edge leaving the vertex, with its other end.
    struct FanEdge {
        HalfEdgeId halfEdge;
        VertexId other;
    };
    std::vector<FanEdge> fan_;
    VertexId fanOf_;  // the vertex fan_ holds, until the next collapse
    mutable std::vector<FanEdge> fanScratch_;
    OutgoingLists outgoing_;
    // Scratch of the check on small fans.
    mutable std::vector<VertexId> aroundU_;
    mutable std::vector<VertexId> aroundV_;
};

}  // namespace tessary
