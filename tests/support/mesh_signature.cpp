#include "support/mesh_signature.h"

#include <cstdio>
#include <unordered_map>

namespace tessary::test {

std::string meshSignature(const Mesh& mesh) {
    std::string s;
    std::unordered_map<const Vertex*, int> number;
    char buf[128];
    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        const int n = static_cast<int>(number.size());
        number[v] = n;
        std::snprintf(buf, sizeof buf, "v %a %a %a\n", v->position.x, v->position.y, v->position.z);
        s += buf;
    }
    for (const Face* f = mesh.faces; f != nullptr; f = f->listNext) {
        s += 'f';
        const HalfEdge* h = f->halfEdge;
        do {
            s += ' ' + std::to_string(number.at(h->origin));
            h = h->next;
        } while (h != f->halfEdge);
        s += '\n';
    }
    return s;
}

std::string meshSignature(const CompactMesh& mesh) {
    std::string s;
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

}  // namespace tessary::test
