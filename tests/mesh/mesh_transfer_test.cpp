// Handing a mesh from one Mesh object to another: the records move, and the boundary
// half-edges name the new owner's outside face, so the source can go away.
#include <gtest/gtest.h>

#include <memory>

#include "mesh/mesh_transfer.h"
#include "support/test_support.h"

namespace tessary::test {
namespace {

TEST(MoveMeshInto, AnOpenMeshKeepsItsBoundaryOnTheNewOwner) {
    auto from = std::make_unique<Mesh>();
    buildFlatGrid(*from, 3);  // 18 triangles with a boundary loop of 12 edges
    const int faces = from->faceCount();
    const int halfEdges = from->halfEdgeCount();
    const Vector3 boundsMax = from->boundsMax;

    Mesh to;
    buildTetrahedron(to);  // replaced, its records freed
    moveMeshInto(*from, to);
    EXPECT_TRUE(from->isEmpty());
    EXPECT_EQ(from->faceCount(), 0);
    from.reset();  // nothing of `to` may point into it any more

    EXPECT_EQ(to.faceCount(), faces);
    EXPECT_EQ(to.halfEdgeCount(), halfEdges);
    EXPECT_EQ(to.boundsMax, boundsMax);
    int boundary = 0;
    for (const HalfEdge* h = to.halfEdges; h != nullptr; h = h->listNext) {
        boundary += to.isOutside(h->face);
    }
    EXPECT_EQ(boundary, 12);
    EXPECT_MESH_VALID(to);
}

}  // namespace
}  // namespace tessary::test
