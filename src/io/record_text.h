#pragma once
// The text of one record as the mesh writers put it, for the mesh's writers. Vertices
// are numbered newest first (a compacted mesh's vertex of index i is number count-1-i).

#include <string>

#include "io/number_text.h"
#include "mesh/mesh.h"

namespace tessary {

inline void appendVectorText(std::string& out, const Vector3& v) {
    appendGeneral6(out, v.x);
    out += ' ';
    appendGeneral6(out, v.y);
    out += ' ';
    appendGeneral6(out, v.z);
}

inline long long vertexNumber(const Mesh& mesh, VertexId v) {
    return static_cast<long long>(mesh.vertexCount()) - 1 - static_cast<long long>(v.index());
}

// "n i0 i1 ...\n" from the face's first half-edge, numbers plus `base` (OBJ counts from 1).
inline void appendFaceIndices(std::string& out, const Mesh& mesh, FaceId f, long long base) {
    for (HalfEdgeId h : mesh.faceLoop(f)) {
        out += ' ';
        appendInt(out, vertexNumber(mesh, mesh.origin(h)) + base);
    }
}

inline void appendFaceLine(std::string& out, const Mesh& mesh, FaceId f) {
    int n = 0;
    for (HalfEdgeId h : mesh.faceLoop(f)) {
        (void)h;
        ++n;
    }
    appendInt(out, n);
    appendFaceIndices(out, mesh, f, 0);
    out += '\n';
}

}  // namespace tessary
