#pragma once
// A packed copy of a mesh: every record's fields in list order, with indices in place of
// pointers. Unpacking gives back the same lists in the same order with the same numbers, so
// every later operation (whose results follow the newest-first order) and every written file
// come out exactly as they would from the mesh that was packed.
//
// A packed triangle mesh takes about a third of its live records: no list links, work slots,
// vtables or allocator slack, and 32-bit indices in place of 64-bit pointers.

#include <cstdint>
#include <vector>

#include "mesh/mesh.h"

namespace tessary {

struct PackedMesh {
    // Index encodings of a half-edge's face: a face of the list, or one of these.
    static constexpr std::int32_t kNull = -1;
    static constexpr std::int32_t kOutside = -2;

    std::vector<double> vertexPositions;  // x y z per vertex, list order
    std::vector<double> vertexNormals;
    std::vector<std::int32_t> vertexHalfEdges;
    std::vector<std::int32_t> halfEdgeLinks;  // twin next face origin per half-edge
    std::vector<std::int32_t> faceHalfEdges;
    std::vector<double> faceNormals;
    std::int32_t outsideHalfEdge = kNull;
    Vector3 outsideNormal;
    int numFaces = 0;
    int numVertices = 0;
    int numHalfEdges = 0;
    Vector3 boundsMin;
    Vector3 boundsMax;
    Vector3 positionSum;

    std::uint64_t byteSize() const;
};

// What packing a mesh with these list lengths takes, before doing it.
std::uint64_t packedMeshBytes(std::uint64_t vertices, std::uint64_t halfEdges, std::uint64_t faces);

// The mesh's work slots carry the record numbers while packing and are null again after.
PackedMesh packMesh(Mesh& mesh);
// Replaces every record of `mesh` by the packed ones.
void unpackMesh(const PackedMesh& packed, Mesh& mesh);

}  // namespace tessary
