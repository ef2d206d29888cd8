/*
 * Keeps the mesh's three record lists and their counts in step. Insertion and removal share one
 * pair of templates for all record types and take constant time, since the links sit in the
 * records themselves; clearing walks each list once and returns the mesh to its initial bounds and
 * sum.
 */
#include "mesh/mesh.h"

namespace tessary {

Mesh::~Mesh() { clear(); }

void Mesh::clear() {
    // The link is read before the delete, because it lives in the record being freed.
    for (Face* f = faces; f != nullptr;) {
        Face* next = f->listNext;
        delete f;
        f = next;
    }
    for (Vertex* v = vertices; v != nullptr;) {
        Vertex* next = v->listNext;
        delete v;
        v = next;
    }
    for (HalfEdge* h = halfEdges; h != nullptr;) {
        HalfEdge* next = h->listNext;
        delete h;
        h = next;
    }
    faces = nullptr;
    vertices = nullptr;
    halfEdges = nullptr;
    numFaces = numVertices = numHalfEdges = 0;
    boundsMin = Vector3(-1.0, -1.0, -1.0);
    boundsMax = Vector3(1.0, 1.0, 1.0);
    positionSum = Vector3();
}

bool Mesh::isEmpty() const { return faces == nullptr && vertices == nullptr && halfEdges == nullptr; }

namespace {

// Leaves the record's own listPrev alone, so it must arrive null, as in a new or unlinked record.
template <typename R>
void pushFront(R*& head, R* r, int& count) {
    r->listNext = head;
    if (head != nullptr) {
        head->listPrev = r;
    }
    head = r;
    ++count;
}

// The record must be in this very list: any record but the head is taken to have a predecessor.
template <typename R>
void unlink(R*& head, R* r, int& count) {
    if (r == head) {
        head = r->listNext;
        if (head != nullptr) {
            head->listPrev = nullptr;
        }
    } else {
        r->listPrev->listNext = r->listNext;
        if (r->listNext != nullptr) {
            r->listNext->listPrev = r->listPrev;
        }
    }
    r->listNext = nullptr;
    r->listPrev = nullptr;
    --count;
}

}  // namespace

void Mesh::addVertex(Vertex* r) { pushFront(vertices, r, numVertices); }
void Mesh::addFace(Face* r) { pushFront(faces, r, numFaces); }
void Mesh::addHalfEdge(HalfEdge* r) { pushFront(halfEdges, r, numHalfEdges); }
void Mesh::removeVertex(Vertex* r) { unlink(vertices, r, numVertices); }
void Mesh::removeFace(Face* r) { unlink(faces, r, numFaces); }
void Mesh::removeHalfEdge(HalfEdge* r) { unlink(halfEdges, r, numHalfEdges); }

}  // namespace tessary
