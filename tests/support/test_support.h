#pragma once
// Shared helpers of the tests: small meshes built from arrays, the sample meshes and expected
// results in tests/data, scratch folders, and the invariant assertion that every
// test runs after every operation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/mesh_builder.h"
#include "mesh/mesh_validation.h"

namespace tessary::test {

// tests/data/meshes/NAME and tests/data/golden, in the source tree.
std::string sharedMeshPath(const std::string& name);
std::string goldenDir();

// Builds `mesh` from positions (rounded to floats, as the reader does) and corner lists, with
// its derived geometry (manifold unless the builder reports MeshFlags::BadBoundary); and
// well-known closed and open fixtures, in the orientation that gives outward normals.
MeshFlags buildMesh(Mesh& mesh, const std::vector<Vector3>& positions, const std::vector<std::vector<int>>& faces,
                    TwinSearch search = TwinSearch::Automatic);
// The same records without their derived geometry: normals zero, as the builder leaves them.
MeshFlags buildMeshRecords(Mesh& mesh, const std::vector<Vector3>& positions,
                           const std::vector<std::vector<int>>& faces, TwinSearch search = TwinSearch::Automatic);
MeshFlags buildTetrahedron(Mesh& mesh);      // (0,0,0) (1,0,0) (0,1,0) (0,0,1)
MeshFlags buildUnitCube(Mesh& mesh);         // six quads, corners 0 and 1
MeshFlags buildSingleTriangle(Mesh& mesh);   // (0,0,0) (1,0,0) (0,1,0)
MeshFlags buildFlatGrid(Mesh& mesh, int n);  // n x n squares, each split in two triangles

// A fresh folder under the system's temporary folder, removed with its contents.
class ScratchDir {
public:
    ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace tessary::test

// Every invariant of a consistent mesh.
#define EXPECT_MESH_VALID(mesh) EXPECT_EQ(::tessary::checkMeshInvariants(mesh), std::string())
#define ASSERT_MESH_VALID(mesh) ASSERT_EQ(::tessary::checkMeshInvariants(mesh), std::string())
