#pragma once
// The packed state of a mesh that the undo history keeps.
//
// Unpacking gives back the same records in the same order with the same links, positions,
// normals, bounds and position sum, so every later operation and every saved file come out
// exactly as from the mesh that was packed. What follows from the rest is left out when
// packing has checked that it does, bit for bit: the face normals when they are what
// computeFaceNormals gives, the vertex normals when they are the sums of their faces'
// normals that computeVertexNormals(false) gives (or all zero, as after a read), and each
// half-edge's face when the face loops name it. A packed closed triangle mesh then takes
// about 54 bytes a face, against about 102 in the live arrays.

#include <cstdint>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/progress.h"

namespace tessary {

struct PackedMesh {
    // How a set of normals comes back.
    enum class Normals : std::uint8_t { Stored, Computed, Zero };

    std::vector<Vector3> positions;
    std::vector<std::uint32_t> vertexHalfEdges;
    // twin, next, origin per half-edge, and its face when `halfEdgeFaces` says so.
    std::vector<std::uint32_t> halfEdgeLinks;
    std::vector<std::uint32_t> faceHalfEdges;
    std::vector<Vector3> vertexNormals;  // only when Stored
    std::vector<Vector3> faceNormals;    // only when Stored
    Normals vertexNormalState = Normals::Stored;
    Normals faceNormalState = Normals::Stored;
    bool halfEdgeFaces = true;
    Vector3 boundsMin;
    Vector3 boundsMax;
    Vector3 positionSum;
    std::vector<Rgba> vertexColors;  // empty when the mesh has none
    std::vector<Rgba> faceColors;

    std::uint64_t byteSize() const;
};

// The most that packing a mesh with these counts takes, before doing it.
std::uint64_t packedMeshBytes(std::uint64_t vertices, std::uint64_t halfEdges, std::uint64_t faces);

// A mesh with removed records is packed as compacted (the same live records in order).
// Both count their phases on `progress`; a cancel leaves the packed state unmade.
PackedMesh packMesh(const Mesh& mesh, Progress& progress = noProgress());
// Makes `mesh` the packed one. A failed allocation or a cancel leaves `mesh` empty.
void unpackMesh(const PackedMesh& packed, Mesh& mesh, Progress& progress = noProgress());

}  // namespace tessary
