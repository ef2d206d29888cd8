/*
 * Clones a mesh in stages: blank records are made first, then each original is tied to its copy
 * through its work slot, and links are translated by reading those slots. Fields are filled only
 * while the pairing stands, and unpairing then restores the slots. The two meshes share no records
 * afterwards.
 */
#include "mesh/mesh_copy.h"

namespace tessary {

namespace {

// An empty list gives null, so allocateLike then makes nothing.
template <typename R>
R* tailOf(R* head) {
    R* r = head;
    while (r != nullptr && r->listNext != nullptr) {
        r = r->listNext;
    }
    return r;
}

// New records in the same order: taken from the tail, each goes to the head.
template <typename R, typename Add>
void allocateLike(R* head, Add add) {
    for (R* r = tailOf(head); r != nullptr; r = r->listPrev) {
        add(new R);
    }
}

// Pairs each original with its copy through the work slots: the copy keeps the original's
// work value, the original's slot names its copy.
template <typename R>
void pair(R* original, R* copy) {
    // Only the original is tested for null: both lists must have the same length, which
    // allocateLike ensures.
    for (; original != nullptr; original = original->listNext, copy = copy->listNext) {
        copy->work = original->work;
        original->work = copy;
    }
}

// Takes the saved value back from the copy, so it must run after the last copyOf on that list.
template <typename R>
void unpair(R* original) {
    for (; original != nullptr; original = original->listNext) {
        original->work = static_cast<R*>(original->work)->work;
    }
}

// Valid only between pair and unpair. A null link stays null, as with a boundary half-edge that
// has no next.
template <typename R>
R* copyOf(R* r) {
    return r == nullptr ? nullptr : static_cast<R*>(r->work);
}

}  // namespace

void copyMesh(const Mesh& from, Mesh& to) {
    to.clear();
    Mesh& source = const_cast<Mesh&>(from);  // only the work slots are borrowed
    try {
        allocateLike(source.vertices, [&](Vertex* v) { to.addVertex(v); });
        allocateLike(source.halfEdges, [&](HalfEdge* h) { to.addHalfEdge(h); });
        allocateLike(source.faces, [&](Face* f) { to.addFace(f); });
    } catch (...) {
        to.clear();
        throw;
    }
    pair(source.vertices, to.vertices);
    pair(source.halfEdges, to.halfEdges);
    pair(source.faces, to.faces);

    // The outside face is a member and in no list, so it was never paired; its address is mapped
    // by hand.
    auto faceOf = [&](Face* f) { return f == &source.outside ? &to.outside : copyOf(f); };
    for (Vertex* v = source.vertices; v != nullptr; v = v->listNext) {
        Vertex* c = copyOf(v);
        c->position = v->position;
        c->normal = v->normal;
        c->halfEdge = copyOf(v->halfEdge);
    }
    for (HalfEdge* h = source.halfEdges; h != nullptr; h = h->listNext) {
        HalfEdge* c = copyOf(h);
        c->twin = copyOf(h->twin);
        c->next = copyOf(h->next);
        c->face = faceOf(h->face);
        c->origin = copyOf(h->origin);
    }
    for (Face* f = source.faces; f != nullptr; f = f->listNext) {
        Face* c = copyOf(f);
        c->halfEdge = copyOf(f->halfEdge);
        c->normal = f->normal;
    }
    to.outside.halfEdge = copyOf(source.outside.halfEdge);
    to.outside.normal = source.outside.normal;

    unpair(source.vertices);
    unpair(source.halfEdges);
    unpair(source.faces);

    to.numVertices = from.numVertices;
    to.numHalfEdges = from.numHalfEdges;
    to.numFaces = from.numFaces;
    to.boundsMin = from.boundsMin;
    to.boundsMax = from.boundsMax;
    to.positionSum = from.positionSum;
}

}  // namespace tessary
