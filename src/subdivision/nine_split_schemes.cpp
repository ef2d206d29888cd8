// The triangle 1-to-9 schemes: 9-Split (every edge cut in thirds, the centroid in the
// middle) and PN-Split (the same cut lifted onto the cubic point-normal triangle). The
// positions are computed while the faces are rebuilt, face by face.
#include "subdivision/subdivider_passes.h"

namespace tessary {

namespace {

// Multiplications by the doubles nearest 1/3 and 1/6, never divisions: the results are
// compared bit for bit.
constexpr double kOneThird = 1.0 / 3.0;
constexpr double kOneSixth = 1.0 / 6.0;

}  // namespace

void Subdivider::rebuildTrianglesIntoNine(bool pn) {
    thirds_.assign(oldHalfEdges_);
    rebuildFaces([this, pn](FaceId f) { splitTriangleNine(f, pn); });
}

// The edge control point of the cubic point-normal triangle nearer a: the thirds point
// pulled onto a's tangent plane.
Vector3 Subdivider::pnEdgePoint(VertexId a, VertexId b) const {
    const Mesh& m = *mesh_;
    const Vector3& na = m.normal(a);
    const double w = (m.position(b) - m.position(a)).dot(na);
    return (m.position(a) * 2.0 + m.position(b) + na * -w) * kOneThird;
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
        if (pn) {
            p[2 * i] = mesh.addVertex(pnEdgePoint(a, b));
            p[2 * i + 1] = mesh.addVertex(pnEdgePoint(b, a));
        } else {
            p[2 * i] = mesh.addVertex(mesh.position(a).lerp(mesh.position(b), kOneThird));
            p[2 * i + 1] = mesh.addVertex(mesh.position(b).lerp(mesh.position(a), kOneThird));
        }
    }
}

VertexId Subdivider::addCentre(const VertexId v[3], const VertexId p[6], bool pn) {
    Mesh& mesh = *mesh_;
    const Vector3 centroid = (mesh.position(v[0]) + mesh.position(v[1]) + mesh.position(v[2])) * kOneThird;
    if (!pn) {
        return mesh.addVertex(centroid);
    }
    // Lifted off the flat centroid by half the edge points' mean offset from it.
    const Vector3 e = (mesh.position(p[0]) + mesh.position(p[1]) + mesh.position(p[2]) + mesh.position(p[3]) +
                       mesh.position(p[4]) + mesh.position(p[5])) *
                      kOneSixth;
    return mesh.addVertex(e + (e - centroid) * 0.5);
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
