/*
 * Flattens a mesh into index arrays and rebuilds it from them. Packing numbers the records through
 * their work slots, turns each pointer into the number of its target, and clears the slots again.
 * Unpacking creates all records in list order first, then turns indices back into pointers through
 * temporary tables. Both directions treat the outside face separately, since it is a member of the
 * mesh and has no list position.
 */
#include "mesh/mesh_snapshot.h"

namespace tessary {

namespace {

// Counts by walking the links, so the arrays sized from it match the later walks even if the
// mesh's stored counts differ.
template <typename R>
std::size_t listLength(const R* head) {
    std::size_t n = 0;
    for (const R* r = head; r != nullptr; r = r->listNext) {
        ++n;
    }
    return n;
}

// Record numbers ride in work slots as number + 1, so a null slot is never a record.
template <typename R>
void numberList(R* head) {
    std::intptr_t i = 1;
    for (R* r = head; r != nullptr; r = r->listNext) {
        r->work = workFromInt(i++);
    }
}

template <typename R>
void clearWork(R* head) {
    for (R* r = head; r != nullptr; r = r->listNext) {
        r->work = nullptr;
    }
}

// Undoes the offset of numberList: the third record holds 3 in its slot and gives index 2. It is
// meaningful only while the target's slot still carries its number.
template <typename R>
std::int32_t indexOf(const R* r) {
    return r == nullptr ? PackedMesh::kNull : static_cast<std::int32_t>(workToInt(r->work) - 1);
}

void putVector(double* out, const Vector3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Vector i fills elements 3i to 3i+2, so i = 2 reads elements 6, 7 and 8.
Vector3 getVector(const std::vector<double>& in, std::size_t i) { return {in[3 * i], in[3 * i + 1], in[3 * i + 2]}; }

// Makes `n` records at the tail of a list as it goes, so that a failed allocation leaves
// every record made so far in the mesh, which then frees them.
template <typename R>
void makeList(R*& head, std::vector<R*>& records) {
    // With no records to make, the head is left as it was, which is null after the clear in
    // unpackMesh.
    R* tail = nullptr;
    for (auto& r : records) {
        r = new R;
        r->listPrev = tail;
        if (tail == nullptr) {
            head = r;
        } else {
            tail->listNext = r;
        }
        tail = r;
    }
}

}  // namespace

// Uses capacity, not size, so memory that the vectors reserved beyond their contents is counted
// too.
std::uint64_t PackedMesh::byteSize() const {
    return sizeof(PackedMesh) + sizeof(double) * (vertexPositions.capacity() + vertexNormals.capacity() +
                                                  faceNormals.capacity()) +
           sizeof(std::int32_t) * (vertexHalfEdges.capacity() + halfEdgeLinks.capacity() + faceHalfEdges.capacity());
}

// With 8-byte doubles a vertex takes 52 bytes, a half-edge 16 and a face 28. A closed tetrahedron
// (4 vertices, 12 half-edges, 4 faces) needs 208 + 192 + 112 = 512 bytes plus the struct itself.
std::uint64_t packedMeshBytes(std::uint64_t vertices, std::uint64_t halfEdges, std::uint64_t faces) {
    return sizeof(PackedMesh) + vertices * (6 * sizeof(double) + sizeof(std::int32_t)) +
           halfEdges * 4 * sizeof(std::int32_t) + faces * (3 * sizeof(double) + sizeof(std::int32_t));
}

PackedMesh packMesh(Mesh& mesh) {
    // Every array is allocated before a work slot is borrowed: a failed allocation must leave
    // the slots free for the next algorithm.
    PackedMesh p;
    const std::size_t nv = listLength(mesh.vertices);
    const std::size_t nh = listLength(mesh.halfEdges);
    const std::size_t nf = listLength(mesh.faces);
    p.halfEdgeLinks.resize(4 * nh);
    p.vertexPositions.resize(3 * nv);
    p.vertexNormals.resize(3 * nv);
    p.vertexHalfEdges.resize(nv);
    p.faceHalfEdges.resize(nf);
    p.faceNormals.resize(3 * nf);

    numberList(mesh.vertices);
    numberList(mesh.halfEdges);
    numberList(mesh.faces);
    // Half-edges go first because their links need the vertex and face numbers, which the two
    // loops after this one erase.
    std::int32_t* links = p.halfEdgeLinks.data();
    for (const HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext, links += 4) {
        links[0] = indexOf(h->twin);
        links[1] = indexOf(h->next);
        // The outside face is never numbered, so it must be recognised before indexOf would read
        // its slot.
        links[2] = mesh.isOutside(h->face) ? PackedMesh::kOutside : indexOf(h->face);
        links[3] = indexOf(h->origin);
    }
    // Vertices and faces are named only by half-edges, so their numbers can go as they are read.
    std::size_t i = 0;
    for (Vertex* v = mesh.vertices; v != nullptr; v = v->listNext, ++i) {
        putVector(&p.vertexPositions[3 * i], v->position);
        putVector(&p.vertexNormals[3 * i], v->normal);
        p.vertexHalfEdges[i] = indexOf(v->halfEdge);
        v->work = nullptr;
    }
    i = 0;
    for (Face* f = mesh.faces; f != nullptr; f = f->listNext, ++i) {
        p.faceHalfEdges[i] = indexOf(f->halfEdge);
        putVector(&p.faceNormals[3 * i], f->normal);
        f->work = nullptr;
    }
    p.outsideHalfEdge = indexOf(mesh.outside.halfEdge);
    p.outsideNormal = mesh.outside.normal;
    p.numFaces = mesh.numFaces;
    p.numVertices = mesh.numVertices;
    p.numHalfEdges = mesh.numHalfEdges;
    p.boundsMin = mesh.boundsMin;
    p.boundsMax = mesh.boundsMax;
    p.positionSum = mesh.positionSum;
    // Half-edge numbers are cleared last: vertices, faces and the outside face all name
    // half-edges.
    clearWork(mesh.halfEdges);
    return p;
}

// Expects indices as packMesh writes them; they are not compared with the array sizes here.
void unpackMesh(const PackedMesh& p, Mesh& mesh) {
    mesh.clear();
    std::vector<Vertex*> vertices(p.vertexHalfEdges.size());
    std::vector<HalfEdge*> halfEdges(p.halfEdgeLinks.size() / 4);
    std::vector<Face*> faces(p.faceHalfEdges.size());
    // All records must exist before any link is set, since a half-edge may name one that comes
    // later in the list.
    makeList(mesh.vertices, vertices);
    makeList(mesh.halfEdges, halfEdges);
    makeList(mesh.faces, faces);

    auto halfEdgeAt = [&](std::int32_t i) { return i < 0 ? nullptr : halfEdges[static_cast<std::size_t>(i)]; };
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        vertices[i]->position = getVector(p.vertexPositions, i);
        vertices[i]->normal = getVector(p.vertexNormals, i);
        vertices[i]->halfEdge = halfEdgeAt(p.vertexHalfEdges[i]);
    }
    for (std::size_t i = 0; i < halfEdges.size(); ++i) {
        const std::int32_t* links = &p.halfEdgeLinks[4 * i];
        HalfEdge* h = halfEdges[i];
        h->twin = halfEdgeAt(links[0]);
        h->next = halfEdgeAt(links[1]);
        // kOutside is negative as well, so it has to be tested before the general check that maps
        // negative values to null.
        h->face = links[2] == PackedMesh::kOutside ? &mesh.outside
                  : links[2] < 0                   ? nullptr
                                                   : faces[static_cast<std::size_t>(links[2])];
        h->origin = links[3] < 0 ? nullptr : vertices[static_cast<std::size_t>(links[3])];
    }
    for (std::size_t i = 0; i < faces.size(); ++i) {
        faces[i]->halfEdge = halfEdgeAt(p.faceHalfEdges[i]);
        faces[i]->normal = getVector(p.faceNormals, i);
    }
    mesh.outside.halfEdge = halfEdgeAt(p.outsideHalfEdge);
    mesh.outside.normal = p.outsideNormal;
    // makeList links records directly without touching the counts, so they are set here.
    mesh.numFaces = p.numFaces;
    mesh.numVertices = p.numVertices;
    mesh.numHalfEdges = p.numHalfEdges;
    mesh.boundsMin = p.boundsMin;
    mesh.boundsMax = p.boundsMax;
    mesh.positionSum = p.positionSum;
}

}  // namespace tessary
