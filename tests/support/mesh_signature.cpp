/*
 * Flattens a mesh into plain values, so that a test can compare two meshes with == instead of
 * matching their ids. One form holds positions and face corners as text, the other the half-edge
 * links as numbers. Both depend on the order in which the mesh lists its records.
 */
#include "support/mesh_signature.h"

#include <cstdio>
#include <unordered_map>

namespace tessary::test {

std::string meshSignature(const Mesh& mesh) {
    std::string s;
    // Record index to place in the "v" lines; faces use that place, and at() throws if a corner's
    // origin was not listed.
    std::unordered_map<std::uint32_t, int> number;
    char buf[128];
    for (const VertexId v : mesh.vertices()) {
        const int n = static_cast<int>(number.size());
        number[v.index()] = n;
        const Vector3& p = mesh.position(v);
        std::snprintf(buf, sizeof buf, "v %a %a %a\n", p.x, p.y, p.z);
        s += buf;
    }
    for (const FaceId f : mesh.faces()) {
        s += 'f';
        for (const HalfEdgeId h : mesh.faceLoop(f)) {
            s += ' ' + std::to_string(number.at(mesh.origin(h).index()));
        }
        s += '\n';
    }
    return s;
}

std::vector<long> linkSignature(const Mesh& mesh) {
    // Newest first: record i of n sits at position n - 1 - i.
    auto pos = [](auto id, int count) { return id.valid() ? static_cast<long>(count - 1) - id.index() : -1L; };
    // With 4 vertices, index 3 becomes 0 and index 0 becomes 3.
    const int halfEdges = mesh.halfEdgeCount();
    const int faces = mesh.faceCount();
    const int vertices = mesh.vertexCount();
    std::vector<long> out;
    for (HalfEdgeId h : mesh.halfEdges()) {
        // The outside face is tested before pos(), so it never turns into a list position.
        const FaceId f = mesh.face(h);
        out.insert(out.end(), {pos(mesh.twin(h), halfEdges), pos(mesh.next(h), halfEdges),
                               Mesh::isOutside(f) ? -2L : pos(f, faces), pos(mesh.origin(h), vertices)});
    }
    for (VertexId v : mesh.vertices())
        out.push_back(pos(mesh.halfEdge(v), halfEdges));
    for (FaceId f : mesh.faces())
        out.push_back(pos(mesh.halfEdge(f), halfEdges));
    return out;
}

}  // namespace tessary::test
