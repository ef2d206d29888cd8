#pragma once
// The small heap records a subdivision step hangs on the mesh through the `work` slots.
// Each is made by exactly one rule or rebuild and destroyed exactly once by whatever
// consumes it, so every slot is null again when the step ends.

#include "mesh/half_edge.h"
#include "mesh/record_pool.h"
#include "mesh/vector3.h"

namespace tessary {

struct EdgeSplit;

// One computed position, carried from the pass that computes it to the rebuild or commit
// that uses it. The extra word depends on what the point stands for: a face point keeps the
// face's corner count; an edge point keeps the hand-off record of the first face that split
// the edge. Vertex points and corner points use neither.
struct SubdivisionPoint : PooledRecord<SubdivisionPoint> {
    Vector3 position;
    int count = 0;
    EdgeSplit* pendingSplit = nullptr;

    SubdivisionPoint() = default;
    explicit SubdivisionPoint(const Vector3& p) : position(p) {}
    ~SubdivisionPoint() = default;
};

// An edge split in two, handed from its first face to its second. The first face's
// half-edges run corner -> midpoint (its old half-edge, kept) and midpoint -> next corner.
struct EdgeSplit : PooledRecord<EdgeSplit> {
    HalfEdge* firstHalf = nullptr;
    HalfEdge* secondHalf = nullptr;
    Vertex* midpoint = nullptr;

    EdgeSplit() = default;
    EdgeSplit(HalfEdge* first, HalfEdge* second, Vertex* mid) : firstHalf(first), secondHalf(second), midpoint(mid) {}
    ~EdgeSplit() = default;
};

// An edge cut into three, handed the same way. The three half-edges are the first face's,
// in its direction; `nearPoint` is the cut nearer that face's corner.
struct EdgeThirds : PooledRecord<EdgeThirds> {
    HalfEdge* firstThird = nullptr;
    HalfEdge* middleThird = nullptr;
    HalfEdge* lastThird = nullptr;
    Vertex* nearPoint = nullptr;
    Vertex* farPoint = nullptr;

    EdgeThirds(HalfEdge* first, HalfEdge* middle, HalfEdge* last, Vertex* nearCut, Vertex* farCut)
        : firstThird(first), middleThird(middle), lastThird(last), nearPoint(nearCut), farPoint(farCut) {}
    ~EdgeThirds() = default;
};

// Typed access to the slots; the step knows what each slot holds at each moment.
inline SubdivisionPoint* pointIn(WorkSlot w) { return static_cast<SubdivisionPoint*>(w); }
inline EdgeSplit* edgeSplitIn(WorkSlot w) { return static_cast<EdgeSplit*>(w); }
inline EdgeThirds* edgeThirdsIn(WorkSlot w) { return static_cast<EdgeThirds*>(w); }

}  // namespace tessary
