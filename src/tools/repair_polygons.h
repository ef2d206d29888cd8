#pragma once
// The mesh as plain polygons for the repair steps: positions in vertex order and every face
// as its corners, read from the face loops, so that a mesh the builder marked irregular
// (repeated corners, edges in three faces, bow-tie vertices) is seen exactly as it was read.
// Each step edits these arrays; the mesh is then built again from them, which keeps the
// vertices and faces in their order and names the result's kind afresh.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/mesh_flags.h"
#include "mesh/progress.h"
#include "mesh/vector3.h"

namespace tessary {

struct RepairPolygons {
    std::vector<Vector3> positions;
    std::vector<std::size_t> starts{0};  // face f's corners are corners[starts[f] .. starts[f + 1])
    std::vector<int> corners;            // vertex numbers

    std::size_t vertexCount() const { return positions.size(); }
    std::size_t faceCount() const { return starts.size() - 1; }
    std::size_t cornerCount(std::size_t f) const { return starts[f + 1] - starts[f]; }
    std::span<int> face(std::size_t f) { return {corners.data() + starts[f], cornerCount(f)}; }
    std::span<const int> face(std::size_t f) const { return {corners.data() + starts[f], cornerCount(f)}; }
    void addFace(std::span<const int> c) {
        corners.insert(corners.end(), c.begin(), c.end());
        starts.push_back(corners.size());
    }
    bool allTriangles() const;
};

// The polygons of a compacted mesh (every command leaves it so). Counts one unit per face.
RepairPolygons polygonsFromMesh(const Mesh& mesh, Progress& progress);

// Builds `mesh` from the polygons, keeping the double positions as they are (the builder
// itself takes floats). `flags` is what the builder found. A cancel throws with `mesh` half
// built.
void buildMeshFromRepair(const RepairPolygons& polygons, Mesh& mesh, MeshFlags& flags, Progress& progress);

// Keeps the faces whose `keep` is set, in order. Vertices that only dropped faces used go
// too, the others keeping their order; vertices no face used before stay.
void dropFaces(RepairPolygons& polygons, const std::vector<std::uint8_t>& keep);

// Keeps the vertices whose `keep` is set, in order, renumbering the corners; no kept face
// may name a dropped vertex.
void dropVertices(RepairPolygons& polygons, const std::vector<std::uint8_t>& keep);

// Writes the corners of face f in the other order, its first corner staying first.
void reverseFace(RepairPolygons& polygons, std::size_t f);

}  // namespace tessary
