#include "tools/tessellation.h"

#include <cstdint>

namespace tessary {

namespace {

bool isTriangle(const Mesh& m, FaceId f) {
    const HalfEdgeId h = m.halfEdge(f);
    return m.next(m.next(m.next(h))) == h;
}

bool hasFewerThanThreeSides(const Mesh& m, FaceId f) {
    const HalfEdgeId h = m.halfEdge(f);
    return m.next(h) == h || m.next(m.next(h)) == h;
}

// The half-edge whose `next` is h, found by turning about h's origin: each step goes from a
// half-edge ending there to the next one, face after face. None after `maxSteps` turns, or
// where a link is missing (broken input).
HalfEdgeId predecessor(const Mesh& m, HalfEdgeId h, std::int64_t maxSteps) {
    const HalfEdgeId t = m.twin(h);
    if (!t.valid() || !m.next(t).valid()) {
        return {};
    }
    HalfEdgeId c = m.twin(m.next(t));
    for (std::int64_t steps = 0; c.valid() && m.next(c) != h; ++steps) {
        if (steps >= maxSteps || !m.next(c).valid()) {
            return {};
        }
        c = m.twin(m.next(c));
    }
    return c;
}

}  // namespace

bool cutTriangle(Mesh& mesh, FaceId face) {
    //        c <----- q ----- b            c <- q -- b
    //        .                ^            | ^       ^
    //        .       face     p      =>    t  s  N   p
    //        .                |            v  |      |
    //   ... -> r -----------> a            ... r --> a
    const HalfEdgeId p = mesh.halfEdge(face);
    const HalfEdgeId q = mesh.next(p);
    // The longest honest turn around a corner passes every half-edge once.
    const HalfEdgeId r = predecessor(mesh, p, mesh.halfEdgeCount());
    if (!r.valid()) {
        return false;
    }
    const HalfEdgeId rest = mesh.next(q);
    const HalfEdgeId s = mesh.addHalfEdge(mesh.origin(rest), FaceId());
    const HalfEdgeId t = mesh.addHalfEdge(mesh.origin(p), face);
    mesh.linkTwins(s, t);
    mesh.setNext(s, p);
    mesh.setNext(t, rest);
    mesh.setNext(q, s);
    mesh.setNext(r, t);

    const FaceId n = mesh.addFace(p);
    if (mesh.hasFaceColors()) {
        mesh.setColor(n, mesh.color(face));  // the cut-off triangle is still part of its face
    }
    mesh.setFace(p, n);
    mesh.setFace(q, n);
    mesh.setFace(s, n);
    mesh.setHalfEdge(face, mesh.next(t));
    return true;
}

int tessellateFace(Mesh& mesh, FaceId face) {
    int cuts = 0;
    while (!hasFewerThanThreeSides(mesh, face) && !isTriangle(mesh, face)) {
        if (!cutTriangle(mesh, face)) {
            break;
        }
        ++cuts;
    }
    return cuts;
}

// A sweep visits the faces there are when it starts, newest first; the faces it cuts off
// come after them and wait for the next sweep. The first sweep does nearly all the work.
int tessellateMesh(Mesh& mesh, Progress& progress) {
    int total = 0;
    for (bool first = true;; first = false) {
        progress.beginPhase(first ? 0.0 : 0.9, first ? 0.9 : 1.0, static_cast<std::uint64_t>(mesh.faceCount()));
        int cuts = 0;
        std::uint64_t done = 0;
        for (FaceId f : mesh.faces()) {
            cuts += tessellateFace(mesh, f);
            progress.advance(++done);
        }
        total += cuts;
        if (cuts == 0) {
            progress.endPhase();
            return total;
        }
    }
}

}  // namespace tessary
