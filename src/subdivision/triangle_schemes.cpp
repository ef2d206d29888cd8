// The triangle 1-to-4 schemes: 4-Split (edge midpoints), Loop (new edge and vertex
// points) and Butterfly (new edge points, the old vertices stay). Each splits every edge
// once and cuts every triangle into three corner triangles and a middle one.
#include <cmath>

#include "subdivision/edge_split_rebuild.h"
#include "subdivision/subdivider_passes.h"

namespace tessary {

namespace {

VertexId opposite(const Mesh& m, HalfEdgeId h) {
    return m.origin(m.next(m.next(h)));
}

// The third corner of the triangle on the other side of half-edge h's edge.
VertexId beyond(const Mesh& m, HalfEdgeId h) {
    return opposite(m, m.twin(h));
}

// How the rebuild on all cores cuts a triangle (only its first three half-edges are read).
// Offsets in a face's block of half-edges: K, then each corner triangle's two new ones, then
// the middle triangle's, then a boundary half-edge per boundary edge.
class TriangleIntoFour : public TriangleCorners {
public:
    static constexpr std::size_t kMinBlock = 256;
    static constexpr std::size_t kBlocks = 32;
    static constexpr std::uint32_t kPiecesPerEdge = 2;
    static constexpr std::uint32_t kVerticesPerSplit = 1;
    struct Scratch {};

    // `edgePoints` by edge slot; null for the edges' midpoints.
    explicit TriangleIntoFour(const HalfEdgeSide<Vector3>* edgePoints) : edgePoints_(edgePoints) {}

    static std::array<std::uint32_t, 3> made(std::uint32_t, std::uint32_t splits, std::uint32_t boundary) {
        return {splits, kBlock + boundary, 4};
    }
    // The half M_k -> V_k+1 of edge k.
    static std::uint32_t secondHalf(std::uint32_t k, std::uint32_t) { return kSecondHalf[k]; }

    void build(EdgeSplitRebuild& rebuild, FaceId f, Scratch&) const;

private:
    void placeEdgeVertices(EdgeSplitRebuild& rebuild, const HalfEdgeId h[3], const VertexId v[3],
                           const HalfEdgeId twin[3], VertexId mid[3]) const;

    static constexpr std::uint32_t kSecondHalf[3] = {4, 6, 2};
    static constexpr std::uint32_t kBlock = 9;

    const HalfEdgeSide<Vector3>* edgePoints_;
};

// The first face of each edge gives its vertex the rule's point or the midpoint.
void TriangleIntoFour::placeEdgeVertices(EdgeSplitRebuild& rebuild, const HalfEdgeId h[3], const VertexId v[3],
                                         const HalfEdgeId twin[3], VertexId mid[3]) const {
    Mesh& m = rebuild.mesh();
    for (int k = 0; k < 3; ++k) {
        const HalfEdgeId slot(std::max(h[k].index(), twin[k].index()));
        mid[k] = rebuild.edgeVertex(slot);
        if (rebuild.role(h[k]) != EdgeSplitRebuild::kSecondToSplit) {
            m.position(mid[k]) =
                edgePoints_ != nullptr ? (*edgePoints_)[slot] : (m.position(v[k]) + m.position(v[(k + 1) % 3])) * 0.5;
        }
    }
}

void TriangleIntoFour::build(EdgeSplitRebuild& rebuild, FaceId f, Scratch&) const {
    Mesh& m = rebuild.mesh();
    const HalfEdgeId h0 = m.halfEdge(f);
    const HalfEdgeId h[3] = {h0, m.next(h0), m.next(m.next(h0))};
    const VertexId v[3] = {m.origin(h[0]), m.origin(h[1]), m.origin(h[2])};
    const HalfEdgeId twin[3] = {m.twin(h[0]), m.twin(h[1]), m.twin(h[2])};
    VertexId mid[3];
    placeEdgeVertices(rebuild, h, v, twin, mid);
    const std::uint32_t base = rebuild.halfEdgeBase(f);
    auto own = [base](std::uint32_t offset) { return HalfEdgeId(base + offset); };
    const HalfEdgeId k = own(0);
    // Corner triangle i on h[i]: V_i M_i M_i-1; the middle one on K: M1 M2 M0.
    const VertexId corner[4][3] = {
        {v[0], mid[0], mid[2]}, {v[1], mid[1], mid[0]}, {v[2], mid[2], mid[1]}, {mid[1], mid[2], mid[0]}};
    const HalfEdgeId first[4] = {h[0], h[1], h[2], k};
    for (std::uint32_t t = 0; t < 4; ++t) {
        const FaceId face(rebuild.faceBase(f) + t);
        const HalfEdgeId loop[3] = {first[t], own(1 + 2 * t), own(2 + 2 * t)};
        m.setHalfEdge(face, loop[0]);
        for (int j = 0; j < 3; ++j) {
            m.setNext(loop[j], loop[(j + 1) % 3]);
            m.setOrigin(loop[j], corner[t][j]);
            m.setFace(loop[j], face);
        }
    }
    m.linkTwins(own(1), own(7));
    m.linkTwins(own(3), own(8));
    m.linkTwins(own(5), k);

    std::uint32_t boundaryMade = 0;
    for (int e = 0; e < 3; ++e) {
        const bool boundary = rebuild.role(h[e]) == EdgeSplitRebuild::kBoundary;
        const HalfEdgeId boundaryHalf = boundary ? own(kBlock + boundaryMade++) : HalfEdgeId();
        rebuild.pairHalves(h[e], own(kSecondHalf[e]), twin[e], mid[e], boundaryHalf);
        // An edge vertex keeps the first piece of its edge in the older face.
        if (rebuild.role(h[e]) != EdgeSplitRebuild::kFirstToSplit) {
            m.setHalfEdge(mid[e], m.next(h[e]));
        }
    }
}

}  // namespace

// --- rule passes -----------------------------------------------------------------------

void Subdivider::computeLoopVertexPoints() {
    const Mesh& m = *mesh_;
    forEachVertex([&m](VertexId v) {
        // The turn follows the boundary links through the outside face, so a boundary
        // vertex counts its boundary neighbours too. The sum starts from the first one.
        Vector3 sum;
        int n = 0;
        for (VertexId w : m.vertexRing(v)) {
            sum = n == 0 ? m.position(w) : sum + m.position(w);
            ++n;
        }
        double beta = 0.1875;
        if (n > 3) {
            // 6.283185 rather than 2 pi at full precision: the weights are part of the results.
            const double c = 0.375 + 0.25 * std::cos(6.283185 / n);
            beta = (0.625 - c * c) / n;
        }
        return sum * beta + m.position(v) * (1.0 - n * beta);
    });
}

void Subdivider::computeLoopEdgePoints() {
    const Mesh& m = *mesh_;
    forEachEdge([&m](HalfEdgeId h) {
        const HalfEdgeId t = m.twin(h);
        const Vector3& a = m.position(m.origin(h));
        const Vector3& b = m.position(m.target(h));
        Vector3 s;
        int k = 0;
        if (!m.isBoundary(h)) {
            s = s + m.position(opposite(m, h));
            k = 1;
        }
        if (!m.isBoundary(t)) {
            s = s + m.position(opposite(m, t));
            ++k;
        }
        if (k == 2) {
            return (a + b) * 0.375 + s * 0.125;
        }
        // A boundary edge: the missing opposite vertex is replaced by the edge's midpoint.
        s = s + (a + b) * 0.5;
        return (a + b) * 0.375 + s * 0.125;
    });
}

// The eight-point stencil, fixed weights whatever the valence; closed meshes only.
void Subdivider::computeButterflyEdgePoints() {
    const Mesh& m = *mesh_;
    forEachEdge([&m](HalfEdgeId h) {
        const HalfEdgeId t = m.twin(h);
        const Vector3& a = m.position(m.origin(h));
        const Vector3& b = m.position(m.target(h));
        const Vector3& o1 = m.position(opposite(m, h));
        const Vector3& o2 = m.position(opposite(m, t));
        const Vector3& e1 = m.position(beyond(m, m.next(h)));
        const Vector3& e2 = m.position(beyond(m, m.next(m.next(h))));
        const Vector3& e3 = m.position(beyond(m, m.next(m.next(t))));
        const Vector3& e4 = m.position(beyond(m, m.next(t)));
        Vector3 p = (a + b) * 8.0;
        const Vector3 w = e1 + e2 + e3 + e4;
        p = p - w;
        p = p + (o1 + o2) * 2.0;
        return p * 0.0625;
    });
}

// --- rebuild ---------------------------------------------------------------------------

void Subdivider::rebuildTrianglesIntoFour(bool fromPoints) {
    const TriangleIntoFour layout(fromPoints ? &edgePoints_ : nullptr);
    EdgeSplitRebuild rebuild(*mesh_, *progress_, oldVertices_, oldHalfEdges_, oldFaces_);
    if (rebuild.run(layout, rebuildBegin(), kRebuildEnd)) {
        return;
    }
    progress_->checkCancel();
    // A face holding both halves of an edge hands it to itself: only the face-by-face
    // rebuild does that.
    pending_.assign(oldHalfEdges_);
    rebuildFaces([this, fromPoints](FaceId f) { splitTriangleFour(f, fromPoints); });
}

// Corner triangles on the old half-edges, the middle one on a new half-edge K:
//
//   V2
//   | \        corner 2: V2 M2 M1
//   M2--M1      corner 0: V0 M0 M2
//   | \ | \     corner 1: V1 M1 M0
//   V0--M0--V1  middle:   M1 M2 M0 (on K)
void Subdivider::buildFourTriangles(const HalfEdgeId h[3], const VertexId v[3], const VertexId m[3]) {
    Mesh& mesh = *mesh_;
    const HalfEdgeId k = mesh.addHalfEdge(VertexId(), FaceId());
    makeTriangle(h[0], v[0], m[0], m[2]);
    makeTriangle(h[1], v[1], m[1], m[0]);
    makeTriangle(h[2], v[2], m[2], m[1]);
    makeTriangle(k, m[1], m[2], m[0]);
    mesh.linkTwins(mesh.next(h[0]), mesh.next(k));
    mesh.linkTwins(mesh.next(h[1]), mesh.next(mesh.next(k)));
    mesh.linkTwins(mesh.next(h[2]), k);
    for (int i = 0; i < 3; ++i) {
        mesh.setHalfEdge(m[i], mesh.next(h[i]));
        mesh.setHalfEdge(v[i], h[i]);
    }
}

// Face by face: an edge's vertex is made by the first of its faces, at the rule's point
// (`fromPoints`) or the edge's midpoint.
void Subdivider::splitTriangleFour(FaceId f, bool fromPoints) {
    Mesh& mesh = *mesh_;
    const HalfEdgeId h0 = mesh.halfEdge(f);
    const HalfEdgeId h[3] = {h0, mesh.next(h0), mesh.next(mesh.next(h0))};
    const VertexId v[3] = {mesh.origin(h[0]), mesh.origin(h[1]), mesh.origin(h[2])};
    const HalfEdgeId slot[3] = {edgeSlot(h[0]), edgeSlot(h[1]), edgeSlot(h[2])};
    VertexId m[3];
    bool waiting[3];
    for (int i = 0; i < 3; ++i) {
        mesh.setHalfEdge(v[i], h[i]);
    }
    for (int i = 0; i < 3; ++i) {
        waiting[i] = pending_[slot[i]].midpoint.valid();
        if (waiting[i]) {
            m[i] = pending_[slot[i]].midpoint;
        } else {
            m[i] = mesh.addVertex(fromPoints ? edgePoints_[slot[i]]
                                             : (mesh.position(v[i]) + mesh.position(v[(i + 1) % 3])) * 0.5);
        }
    }
    buildFourTriangles(h, v, m);
    for (int i = 0; i < 3; ++i) {
        stitchEdge(h[i], mesh.next(mesh.next(h[(i + 1) % 3])), m[i], slot[i], waiting[i]);
    }
}

}  // namespace tessary
