/*
 * Recovers indexed polygons from a pointer mesh, builds a compact mesh from them, and turns the
 * links of either kernel into plain numbers. A comparison runs builderInputOf, then buildCompact,
 * then both linkSignature overloads, whose vectors are meant to be compared with ==. That works
 * only while both overloads write the same fields in the same order with the same codes for none
 * and outside.
 */
#include "support/kernel_comparison.h"

#include <gtest/gtest.h>

#include <unordered_map>

#include "mesh/compact_mesh_builder.h"
#include "mesh/mesh_validation.h"

namespace tessary::test {

BuilderInput builderInputOf(const Mesh& mesh) {
    BuilderInput in;
    std::unordered_map<const Vertex*, int> number;
    std::vector<const Vertex*> vertices;
    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        vertices.push_back(v);
    }
    // The lists hold the newest record first, so walking backwards restores input order and gives
    // the oldest vertex number 0.
    for (auto it = vertices.rbegin(); it != vertices.rend(); ++it) {
        // The right side is evaluated before number[*it] inserts the key, so the size is still the
        // count of earlier vertices.
        number[*it] = static_cast<int>(number.size());
        float f[3];
        (*it)->position.toFloats(f);
        in.coords.insert(in.coords.end(), f, f + 3);
    }
    std::vector<const Face*> faces;
    for (const Face* f = mesh.faces; f != nullptr; f = f->listNext) {
        faces.push_back(f);
    }
    for (auto it = faces.rbegin(); it != faces.rend(); ++it) {
        std::vector<int> corners;
        // Starting at the face's own first half-edge keeps which corner leads, not just the cyclic
        // order.
        const HalfEdge* h = (*it)->halfEdge;
        do {
            corners.push_back(number.at(h->origin));
            h = h->next;
        } while (h != (*it)->halfEdge);
        in.counts.push_back(static_cast<int>(corners.size()));
        in.faces.push_back(std::move(corners));
    }
    for (const auto& f : in.faces) {
        // Points into the inner vectors' buffers. Moving the BuilderInput keeps these pointers
        // good; a copy's indices would still refer to the original's faces.
        in.indices.push_back(f.data());
    }
    return in;
}

MeshFlags buildCompact(const BuilderInput& input, CompactMesh& mesh) {
    MeshFlags flags = MeshFlags::None;
    // EXPECT records a failure without stopping, so flags is returned either way. Three floats
    // make one vertex.
    EXPECT_TRUE(buildCompactMesh(static_cast<int>(input.coords.size() / 3), input.coords.data(),
                                 static_cast<int>(input.counts.size()), input.counts.data(), input.indices.data(),
                                 OffPlain, mesh, flags));
    return flags;
}

std::vector<long> linkSignature(const Mesh& mesh) {
    // One map serves vertices, faces and half-edges, each kind numbered from 0. Equal numbers do
    // not clash, because the place in the output tells which kind is meant.
    std::unordered_map<const void*, long> at;
    long n = 0;
    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) at[v] = n++;
    n = 0;
    for (const Face* f = mesh.faces; f != nullptr; f = f->listNext) at[f] = n++;
    n = 0;
    for (const HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) at[h] = n++;
    // The outside face is not in the face list, so it needs its own entry before any half-edge
    // along a hole is looked up.
    at[&mesh.outside] = -2;
    // at() throws for a link to a record that is in none of the lists, rather than inventing a
    // number for it.
    auto id = [&](const void* p) { return p == nullptr ? -1L : at.at(p); };
    std::vector<long> out;
    for (const HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) {
        out.insert(out.end(), {id(h->twin), id(h->next), id(h->face), id(h->origin)});
    }
    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) out.push_back(id(v->halfEdge));
    for (const Face* f = mesh.faces; f != nullptr; f = f->listNext) out.push_back(id(f->halfEdge));
    return out;
}

std::vector<long> linkSignature(const CompactMesh& mesh) {
    // Newest first: record i of n sits at position n - 1 - i.
    auto pos = [](auto id, int count) { return id.valid() ? static_cast<long>(count - 1) - id.index() : -1L; };
    const int halfEdges = mesh.halfEdgeCount();
    const int faces = mesh.faceCount();
    const int vertices = mesh.vertexCount();
    std::vector<long> out;
    for (HalfEdgeId h : mesh.halfEdges()) {
        const FaceId f = mesh.face(h);
        // The outside test comes before pos, so a hole is written as -2 and not run through the
        // position formula.
        out.insert(out.end(), {pos(mesh.twin(h), halfEdges), pos(mesh.next(h), halfEdges),
                               CompactMesh::isOutside(f) ? -2L : pos(f, faces), pos(mesh.origin(h), vertices)});
    }
    for (VertexId v : mesh.vertices()) out.push_back(pos(mesh.halfEdge(v), halfEdges));
    for (FaceId f : mesh.faces()) out.push_back(pos(mesh.halfEdge(f), halfEdges));
    return out;
}

}  // namespace tessary::test
