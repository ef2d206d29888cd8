#pragma once
// Helpers of the mesh's subdivision tests: one checked step, the counts the formulas
// speak of, and position look-ups for hand-computed values.

#include <string>
#include <vector>

#include "mesh/mesh.h"
#include "subdivision/subdivision_scheme.h"
#include "support/test_support.h"

namespace tessary::test {

// Edges, faces, corners (face half-edges) and used vertices of a mesh, by walking it.
struct MeshCounts {
    int vertices = 0;
    int usedVertices = 0;
    int faces = 0;
    int edges = 0;
    int corners = 0;
    int boundaryEdges = 0;
};
MeshCounts countMesh(const Mesh& mesh);

// What one step of `scheme` must give, from the counts before it. Doo-Sabin's formula is
// that of a closed mesh.
MeshCounts expectedCounts(SubdivisionScheme scheme, const MeshCounts& before);

// One step through the Subdivider, then the invariant checker and the count formulas.
void subdivideChecked(Mesh& mesh, SubdivisionScheme scheme);

// The vertex positions newest first.
std::vector<Vector3> positions(const Mesh& mesh);
// True when some vertex lies within `tolerance` of p (per axis).
bool hasVertexNear(const Mesh& mesh, const Vector3& p, double tolerance = 1e-12);
// How many faces have each number of corners: result[n] for n corners.
std::vector<int> faceSizeHistogram(const Mesh& mesh);

std::string describePoint(const Vector3& v);

}  // namespace tessary::test

#define EXPECT_POINT_NEAR(actual, expected, tol)  \
    do {                                          \
        const ::tessary::Vector3 a_ = (actual);   \
        const ::tessary::Vector3 e_ = (expected); \
        EXPECT_NEAR(a_.x, e_.x, tol);             \
        EXPECT_NEAR(a_.y, e_.y, tol);             \
        EXPECT_NEAR(a_.z, e_.z, tol);             \
    } while (false)
