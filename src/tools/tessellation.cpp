#include "tools/tessellation.h"

namespace tessary {

namespace {

bool isTriangle(const Face& f) { return f.halfEdge->next->next->next == f.halfEdge; }

bool hasFewerThanThreeSides(const Face& f) {
    const HalfEdge* h = f.halfEdge;
    return h->next == h || h->next->next == h;
}

}  // namespace

bool cutTriangle(Mesh& mesh, Face& face) {
    //        c <----- q ----- b            c <- q -- b
    //        .                ^            | ^       ^
    //        .       face     p      =>    t  s  N   p
    //        .                |            v  |      |
    //   ... -> r -----------> a            ... r --> a
    HalfEdge* p = face.halfEdge;
    HalfEdge* q = p->next;
    // The longest honest turn around a corner passes every half-edge once.
    HalfEdge* r = p->prev(mesh.halfEdgeCount());
    if (r == nullptr) {
        return false;
    }
    HalfEdge* rest = q->next;
    auto* s = new HalfEdge;
    auto* t = new HalfEdge;
    s->twin = t;
    t->twin = s;
    s->origin = rest->origin;
    t->origin = p->origin;
    s->next = p;
    t->next = rest;
    q->next = s;
    r->next = t;

    auto* n = new Face;
    n->halfEdge = p;
    p->face = n;
    q->face = n;
    s->face = n;
    t->face = &face;
    face.halfEdge = t->next;

    mesh.addFace(n);
    mesh.addHalfEdge(s);
    mesh.addHalfEdge(t);
    return true;
}

int tessellateFace(Mesh& mesh, Face& face, Progress& progress) {
    int cuts = 0;
    while (!hasFewerThanThreeSides(face) && !isTriangle(face)) {
        progress.checkCancel();  // a face of many corners takes a cut per corner
        if (!cutTriangle(mesh, face)) {
            break;
        }
        ++cuts;
    }
    return cuts;
}

int tessellateMesh(Mesh& mesh, Progress& progress) {
    int total = 0;
    for (;;) {
        int cuts = 0;
        // The cut-off triangles go to the head of the list, behind the walk, so a sweep
        // visits the faces that were there when it began.
        progress.beginPhase(0.0, 1.0, static_cast<std::uint64_t>(mesh.numFaces));
        std::uint64_t done = 0;
        for (Face* f = mesh.faces; f != nullptr; f = f->listNext) {
            progress.advance(done++);
            cuts += tessellateFace(mesh, *f, progress);
        }
        total += cuts;
        if (cuts == 0) {
            return total;
        }
    }
}

}  // namespace tessary
