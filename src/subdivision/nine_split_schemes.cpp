// The triangle 1-to-9 schemes: 9-Split (every edge cut in thirds, the centroid in the
// middle) and PN-Split (the same cut lifted onto the cubic point-normal triangle). The
// positions are computed while the faces are rebuilt, on all cores unless a face holds both
// halves of an edge.
#include "subdivision/edge_split_rebuild.h"
#include "subdivision/subdivider_passes.h"

namespace tessary {

namespace {

// Multiplications by the doubles nearest 1/3 and 1/6, never divisions: the results are
// compared bit for bit.
constexpr double kOneThird = 1.0 / 3.0;
constexpr double kOneSixth = 1.0 / 6.0;

// The edge control point of the cubic point-normal triangle nearer a: the thirds point
// pulled onto a's tangent plane.
Vector3 pnCut(const Mesh& m, VertexId a, VertexId b) {
    const Vector3& na = m.normal(a);
    const double w = (m.position(b) - m.position(a)).dot(na);
    return (m.position(a) * 2.0 + m.position(b) + na * -w) * kOneThird;
}

// The cut of edge a -> b nearer a. Both faces of an edge compute its cuts the same way, each
// from its own side, with the same result to the bit.
Vector3 cutNear(const Mesh& m, VertexId a, VertexId b, bool pn) {
    return pn ? pnCut(m, a, b) : m.position(a).lerp(m.position(b), kOneThird);
}

// The centre of a triangle with corners v and cuts at p (in the order of the picture
// below): the centroid, or for PN-Split lifted off it by half the cuts' mean offset.
Vector3 centrePoint(const Mesh& m, const VertexId v[3], const Vector3 p[6], bool pn) {
    const Vector3 centroid = (m.position(v[0]) + m.position(v[1]) + m.position(v[2])) * kOneThird;
    if (!pn) {
        return centroid;
    }
    const Vector3 e = (p[0] + p[1] + p[2] + p[3] + p[4] + p[5]) * kOneSixth;
    return e + (e - centroid) * 0.5;
}

// How the rebuild on all cores cuts a triangle (only its first three half-edges are read),
// with the records of splitTriangleNine below. Offsets in a face's block of half-edges: the
// spokes N0..N5, each corner triangle's two new ones, each fan triangle's two, then two per
// boundary edge. Of edge k, the middle piece P2k -> P2k+1 is the fan triangle 2k's first
// new half-edge, the last piece P2k+1 -> Vk+1 the second new one of corner triangle k+1.
class TriangleIntoNine : public TriangleCorners {
public:
    static constexpr std::size_t kMinBlock = 256;
    static constexpr std::size_t kBlocks = 32;
    static constexpr std::uint32_t kPiecesPerEdge = 3;
    static constexpr std::uint32_t kVerticesPerSplit = 2;
    struct Scratch {};

    explicit TriangleIntoNine(bool pn) : pn_(pn) {}

    static std::array<std::uint32_t, 3> made(std::uint32_t, std::uint32_t splits, std::uint32_t boundary) {
        return {2 * splits + 1, kBlock + 2 * boundary, 9};
    }
    static std::uint32_t secondHalf(std::uint32_t k, std::uint32_t) { return lastPiece(k); }
    static std::uint32_t middleHalf(std::uint32_t k) { return 12 + 4 * k; }

    void build(EdgeSplitRebuild& rebuild, FaceId f, Scratch&) const;

private:
    static constexpr std::uint32_t kBlock = 24;
    static std::uint32_t lastPiece(std::uint32_t k) { return 7 + 2 * ((k + 1) % 3); }

    bool pn_;
};

void TriangleIntoNine::build(EdgeSplitRebuild& rebuild, FaceId f, Scratch&) const {
    Mesh& m = rebuild.mesh();
    const HalfEdgeId h0 = m.halfEdge(f);
    const HalfEdgeId h[3] = {h0, m.next(h0), m.next(m.next(h0))};
    const VertexId v[3] = {m.origin(h[0]), m.origin(h[1]), m.origin(h[2])};
    const HalfEdgeId twin[3] = {m.twin(h[0]), m.twin(h[1]), m.twin(h[2])};
    // The first face of an edge makes its cuts, nearer its own corner first; the other face
    // takes them the other way round.
    VertexId p[6];
    Vector3 at[6];
    std::uint32_t made = 0;
    for (std::uint32_t i = 0; i < 3; ++i) {
        const VertexId a = v[i];
        const VertexId b = v[(i + 1) % 3];
        at[2 * i] = cutNear(m, a, b, pn_);
        at[2 * i + 1] = cutNear(m, b, a, pn_);
        if (rebuild.role(h[i]) == EdgeSplitRebuild::kSecondToSplit) {
            const VertexId theirs = rebuild.edgeVertex(HalfEdgeId(std::max(h[i].index(), twin[i].index())));
            p[2 * i] = VertexId(theirs.index() + 1);
            p[2 * i + 1] = theirs;
            continue;
        }
        p[2 * i] = VertexId(rebuild.vertexBase(f) + made);
        p[2 * i + 1] = VertexId(rebuild.vertexBase(f) + made + 1);
        made += 2;
        m.position(p[2 * i]) = at[2 * i];
        m.position(p[2 * i + 1]) = at[2 * i + 1];
    }
    const VertexId q(rebuild.vertexBase(f) + made);
    m.position(q) = centrePoint(m, v, at, pn_);

    const std::uint32_t base = rebuild.halfEdgeBase(f);
    auto own = [base](std::uint32_t offset) { return HalfEdgeId(base + offset); };
    auto makeTriangle = [&m](FaceId t, const HalfEdgeId loop[3], const VertexId corner[3]) {
        m.setHalfEdge(t, loop[0]);
        for (int j = 0; j < 3; ++j) {
            m.setNext(loop[j], loop[(j + 1) % 3]);
            m.setOrigin(loop[j], corner[j]);
            m.setFace(loop[j], t);
        }
    };
    const std::uint32_t faces = rebuild.faceBase(f);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const HalfEdgeId loop[3] = {h[i], own(6 + 2 * i), own(7 + 2 * i)};
        const VertexId corner[3] = {v[i], p[2 * i], p[(2 * i + 5) % 6]};
        makeTriangle(FaceId(faces + i), loop, corner);
    }
    for (std::uint32_t k = 0; k < 6; ++k) {
        const HalfEdgeId loop[3] = {own(k), own(12 + 2 * k), own(13 + 2 * k)};
        const VertexId corner[3] = {q, p[k], p[(k + 1) % 6]};
        makeTriangle(FaceId(faces + 3 + k), loop, corner);
    }
    m.linkTwins(own(6), own(22));
    m.linkTwins(own(8), own(14));
    m.linkTwins(own(10), own(18));
    for (std::uint32_t k = 0; k < 6; ++k) {
        m.linkTwins(own(k), own(13 + 2 * ((k + 5) % 6)));
    }
    // Cut points anchor as the older face of their edge (or its only one) leaves them.
    for (std::uint32_t i = 0; i < 3; ++i) {
        if (rebuild.role(h[i]) != EdgeSplitRebuild::kFirstToSplit) {
            m.setHalfEdge(p[2 * i], own(middleHalf(i)));
            m.setHalfEdge(p[2 * i + 1], own(lastPiece(i)));
        }
    }
    m.setHalfEdge(q, own(0));

    std::uint32_t boundaryMade = 0;
    for (std::uint32_t i = 0; i < 3; ++i) {
        HalfEdgeId nearQ;
        HalfEdgeId nearP;
        if (rebuild.role(h[i]) == EdgeSplitRebuild::kBoundary) {
            nearQ = own(kBlock + 2 * boundaryMade);
            nearP = own(kBlock + 2 * boundaryMade + 1);
            ++boundaryMade;
        }
        rebuild.pairThirds(h[i], own(middleHalf(i)), own(lastPiece(i)), twin[i], p[2 * i], p[2 * i + 1], nearQ, nearP);
    }
}

}  // namespace

void Subdivider::rebuildTrianglesIntoNine(bool pn) {
    const TriangleIntoNine layout(pn);
    EdgeSplitRebuild rebuild(*mesh_, *progress_, oldVertices_, oldHalfEdges_, oldFaces_);
    if (rebuild.run(layout, rebuildBegin(), kRebuildEnd)) {
        return;
    }
    progress_->checkCancel();
    // A face holding both halves of an edge hands it to itself: only the face-by-face
    // rebuild does that.
    thirds_.assign(oldHalfEdges_);
    rebuildFaces([this, pn](FaceId f) { splitTriangleNine(f, pn); });
}

// Corner triangles on the old half-edges, a fan of six around Q on N0..N5:
//
//                    V2
//                  P4  P3
//               P5   Q   P2
//             V0   P0  P1   V1
//
// Pi+1 follows Pi around the triangle; on edge i, P2i is nearer Vi.
void Subdivider::splitTriangleNine(FaceId f, bool pn) {
    Mesh& mesh = *mesh_;
    const HalfEdgeId h0 = mesh.halfEdge(f);
    const HalfEdgeId h[3] = {h0, mesh.next(h0), mesh.next(mesh.next(h0))};
    const VertexId v[3] = {mesh.origin(h[0]), mesh.origin(h[1]), mesh.origin(h[2])};
    // Taken before any twin changes.
    const HalfEdgeId slot[3] = {edgeSlot(h[0]), edgeSlot(h[1]), edgeSlot(h[2])};
    for (int i = 0; i < 3; ++i) {
        mesh.setHalfEdge(v[i], h[i]);
    }
    VertexId p[6];
    bool waiting[3] = {false, false, false};
    placeThirds(v, slot, pn, p, waiting);
    const VertexId q = addCentre(v, p, pn);
    buildNineTriangles(h, v, p, q);
    stitchThirds(h, slot, p, waiting);
}

// The two cut points of each edge: taken over from the other face if it was rebuilt first
// (it ran the edge the other way round), made otherwise.
void Subdivider::placeThirds(const VertexId v[3], const HalfEdgeId slot[3], bool pn, VertexId p[6], bool waiting[3]) {
    Mesh& mesh = *mesh_;
    for (int i = 0; i < 3; ++i) {
        if (const PendingThirds& r = thirds_[slot[i]]; r.nearPoint.valid()) {
            waiting[i] = true;
            p[2 * i] = r.farPoint;
            p[2 * i + 1] = r.nearPoint;
            continue;
        }
        const VertexId a = v[i];
        const VertexId b = v[(i + 1) % 3];
        p[2 * i] = mesh.addVertex(cutNear(mesh, a, b, pn));
        p[2 * i + 1] = mesh.addVertex(cutNear(mesh, b, a, pn));
    }
}

VertexId Subdivider::addCentre(const VertexId v[3], const VertexId p[6], bool pn) {
    Mesh& mesh = *mesh_;
    Vector3 at[6];
    for (int k = 0; k < 6; ++k) {
        at[k] = mesh.position(p[k]);
    }
    return mesh.addVertex(centrePoint(mesh, v, at, pn));
}

void Subdivider::buildNineTriangles(const HalfEdgeId h[3], const VertexId v[3], const VertexId p[6], VertexId q) {
    Mesh& mesh = *mesh_;
    HalfEdgeId n[6];
    for (auto& spoke : n) {
        spoke = mesh.addHalfEdge(VertexId(), FaceId());
    }
    for (int i = 0; i < 3; ++i) {
        makeTriangle(h[i], v[i], p[2 * i], p[(2 * i + 5) % 6]);
    }
    for (int k = 0; k < 6; ++k) {
        makeTriangle(n[k], q, p[k], p[(k + 1) % 6]);
    }

    mesh.linkTwins(mesh.next(h[0]), mesh.next(n[5]));
    mesh.linkTwins(mesh.next(h[1]), mesh.next(n[1]));
    mesh.linkTwins(mesh.next(h[2]), mesh.next(n[3]));
    for (int k = 0; k < 6; ++k) {
        mesh.linkTwins(n[k], mesh.next(mesh.next(n[(k + 5) % 6])));
    }

    // Even points anchor on the middle third of their edge, odd ones on the last third.
    for (int k = 0; k < 6; k += 2) {
        mesh.setHalfEdge(p[k], mesh.next(n[k]));
        mesh.setHalfEdge(p[k + 1], mesh.next(mesh.twin(mesh.next(n[k + 1]))));
    }
    mesh.setHalfEdge(q, n[0]);
}

// Each edge's three pieces pair with the other face's, are closed against the hole, or
// wait for the other face.
void Subdivider::stitchThirds(const HalfEdgeId h[3], const HalfEdgeId slot[3], const VertexId p[6],
                              const bool waiting[3]) {
    Mesh& mesh = *mesh_;
    for (int i = 0; i < 3; ++i) {
        const HalfEdgeId first = h[i];
        const HalfEdgeId middle = mesh.halfEdge(p[2 * i]);
        const HalfEdgeId last = mesh.halfEdge(p[2 * i + 1]);
        PendingThirds& r = thirds_[slot[i]];
        if (waiting[i]) {
            mesh.linkTwins(first, r.lastThird);
            mesh.linkTwins(middle, r.middleThird);
            mesh.linkTwins(last, r.firstThird);
        } else if (const HalfEdgeId t = mesh.twin(first); mesh.isBoundary(t)) {
            // T (Vi+1 -> Vi) keeps its origin and now ends at P2i+1; the loop runs
            // Vi+1 -> P2i+1 -> P2i -> Vi.
            mesh.linkTwins(t, last);
            const HalfEdgeId a = mesh.addHalfEdge(p[2 * i + 1], Mesh::kOutside);
            mesh.linkTwins(a, middle);
            const HalfEdgeId b = mesh.addHalfEdge(p[2 * i], Mesh::kOutside);
            mesh.linkTwins(b, first);
            mesh.setNext(b, mesh.next(t));
            mesh.setNext(a, b);
            mesh.setNext(t, a);
        } else {
            r = {p[2 * i], p[2 * i + 1], first, middle, last};
        }
    }
}

}  // namespace tessary
