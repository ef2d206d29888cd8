// Derived geometry: normals, bounds, position sum, counts. The summation orders are fixed
// because they show in saved files (six significant digits, and the sign of zero).
#include <cstdint>

#include "mesh/mesh.h"

namespace tessary {

namespace {
// The edge's end is where the next half-edge of the face starts (the twin's origin on every
// consistent mesh); reading it from the face's own loop keeps the walk in nearby memory.
Vector3 edgeVector(const HalfEdge* h) { return h->next->origin->position - h->origin->position; }
}  // namespace

void Face::computeNormal() {
    // Each corner adds (outgoing edge) x (reversed incoming edge): for a planar polygon whose
    // corners run counter-clockwise seen from outside, every term points outwards.
    normal = Vector3();
    HalfEdge* h0 = halfEdge;
    Vector3 e = edgeVector(h0);
    for (HalfEdge* h = h0->next; h != h0; h = h->next) {
        const Vector3 p = e * -1.0;
        e = edgeVector(h);
        normal += e.cross(p);
    }
    const Vector3 p = e * -1.0;
    e = edgeVector(h0);
    normal += e.cross(p);
    normal.normalize();
}

void Face::addNormalToVertices() const {
    HalfEdge* h = halfEdge;
    do {
        h->origin->normal += normal;
        h = h->next;
    } while (h != halfEdge);
}

void Mesh::recount() {
    numFaces = numHalfEdges = numVertices = 0;
    for (Face* f = faces; f != nullptr; f = f->listNext) {
        ++numFaces;
    }
    for (HalfEdge* h = halfEdges; h != nullptr; h = h->listNext) {
        ++numHalfEdges;
    }
    for (Vertex* v = vertices; v != nullptr; v = v->listNext) {
        ++numVertices;
    }
}

void Mesh::computeFaceNormals() {
    for (Face* f = faces; f != nullptr; f = f->listNext) {
        f->computeNormal();
    }
}

void Mesh::computeVertexNormals() {
    for (Vertex* v = vertices; v != nullptr; v = v->listNext) {
        v->normal = Vector3();
    }
    for (Face* f = faces; f != nullptr; f = f->listNext) {
        f->addNormalToVertices();
    }
    for (Vertex* v = vertices; v != nullptr; v = v->listNext) {
        v->normal.normalize();
    }
}

namespace {

// Bounds grow from the newest vertex (the caller seeds them with it); the sum starts at zero.
void extendBounds(Mesh& mesh, const Vector3& p) {
    if (p.x < mesh.boundsMin.x) {
        mesh.boundsMin.x = p.x;
    } else if (p.x > mesh.boundsMax.x) {
        mesh.boundsMax.x = p.x;
    }
    if (p.y < mesh.boundsMin.y) {
        mesh.boundsMin.y = p.y;
    } else if (p.y > mesh.boundsMax.y) {
        mesh.boundsMax.y = p.y;
    }
    if (p.z < mesh.boundsMin.z) {
        mesh.boundsMin.z = p.z;
    } else if (p.z > mesh.boundsMax.z) {
        mesh.boundsMax.z = p.z;
    }
}

void seedBounds(Mesh& mesh) {
    mesh.positionSum = Vector3();
    if (mesh.vertices != nullptr) {
        mesh.boundsMin = mesh.vertices->position;
        mesh.boundsMax = mesh.vertices->position;
    }
}

}  // namespace

void Mesh::computeBounds() {
    seedBounds(*this);
    for (Vertex* v = vertices; v != nullptr; v = v->listNext) {
        extendBounds(*this, v->position);
        positionSum += v->position;
    }
}

// The same results as recount, computeFaceNormals, computeVertexNormals and computeBounds
// run in turn, in fewer walks over the lists: each value is still computed in list order,
// and no value feeds another that the fusion reorders. The half-edge list is not walked:
// only addHalfEdge and removeHalfEdge change it, and they keep its count (the invariant
// checker compares every count with its list).
void Mesh::updateGeometry(Progress& progress) {
    // The counts from before the refresh size the phases; a stale one only skews the bar.
    const auto faceTotal = static_cast<std::uint64_t>(numFaces > 0 ? numFaces : 0);
    const auto vertexTotal = static_cast<std::uint64_t>(numVertices > 0 ? numVertices : 0);
    numFaces = numVertices = 0;
    progress.beginPhase(0.0, 0.45, faceTotal);
    for (Face* f = faces; f != nullptr; f = f->listNext) {
        ++numFaces;
        f->computeNormal();
        progress.advance(static_cast<std::uint64_t>(numFaces));
    }
    for (Vertex* v = vertices; v != nullptr; v = v->listNext) {
        ++numVertices;
        v->normal = Vector3();
    }
    progress.beginPhase(0.45, 0.8, faceTotal);
    std::uint64_t done = 0;
    for (Face* f = faces; f != nullptr; f = f->listNext) {
        f->addNormalToVertices();
        progress.advance(++done);
    }
    progress.beginPhase(0.8, 1.0, vertexTotal);
    done = 0;
    seedBounds(*this);
    for (Vertex* v = vertices; v != nullptr; v = v->listNext) {
        v->normal.normalize();
        extendBounds(*this, v->position);
        positionSum += v->position;
        progress.advance(++done);
    }
    progress.endPhase();
}

Vector3 Mesh::centroid() const { return positionSum * (1.0 / numVertices); }

int Mesh::triangleCount() const {
    int n = 0;
    for (const Face* f = faces; f != nullptr; f = f->listNext) {
        if (f->halfEdge->next->next->next == f->halfEdge) {
            ++n;
        }
    }
    return n;
}

}  // namespace tessary
