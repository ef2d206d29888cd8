// Tessellation: the cut pattern, what it leaves alone, and faces it cannot cut.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "support/test_support.h"
#include "tools/tessellation.h"
#include "tools_test_support.h"

namespace tessary {
namespace {

// Corner lists of every face, newest first, each from its first half-edge, as indices
// into the positions the mesh was built from.
std::vector<std::vector<int>> faceCorners(const Mesh& mesh, const std::vector<Vector3>& pos) {
    std::vector<std::vector<int>> out;
    for (const Face* f : test::faceList(mesh)) {
        std::vector<int> corners;
        const HalfEdge* h = f->halfEdge;
        do {
            for (std::size_t i = 0; i < pos.size(); ++i) {
                if (Vector3(static_cast<float>(pos[i].x), static_cast<float>(pos[i].y),
                            static_cast<float>(pos[i].z)) == h->origin->position) {
                    corners.push_back(static_cast<int>(i));
                }
            }
            h = h->next;
        } while (h != f->halfEdge);
        out.push_back(corners);
    }
    return out;
}

std::vector<Vector3> regularPolygon(int n) {
    std::vector<Vector3> pos;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        pos.emplace_back(std::cos(a), std::sin(a), 0.0);
    }
    return pos;
}

TEST(Tessellation, CutsWalkAroundThePolygon) {
    struct Case {
        int sides;
        std::vector<std::vector<int>> faces;  // newest first; the original face last
    };
    const Case cases[] = {
        {4, {{0, 1, 2}, {2, 3, 0}}},
        {5, {{2, 3, 4}, {0, 1, 2}, {4, 0, 2}}},
        {6, {{4, 5, 0}, {2, 3, 4}, {0, 1, 2}, {0, 2, 4}}},
        {7, {{4, 5, 6}, {2, 3, 4}, {0, 1, 2}, {6, 0, 2, 4}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sides);
        Mesh mesh;
        const auto pos = regularPolygon(k.sides);
        std::vector<int> loop;
        for (int i = 0; i < k.sides; ++i) {
            loop.push_back(i);
        }
        test::buildMesh(mesh, pos, {loop});
        const int edges = mesh.edgeCount();
        const int cuts = tessellateMesh(mesh);
        mesh.updateGeometry();
        ASSERT_MESH_VALID(mesh);
        if (k.sides == 7) {
            // The 7-gon's last face is still a quad after one pass of cuts; the next pass
            // cuts it along 6-2.
            EXPECT_EQ(faceCorners(mesh, pos).front(), (std::vector<int>{6, 0, 2}));
            EXPECT_EQ(mesh.faceCount(), 5);
            EXPECT_EQ(cuts, 4);
            continue;
        }
        EXPECT_EQ(faceCorners(mesh, pos), k.faces);
        EXPECT_EQ(cuts, k.sides - 3);
        EXPECT_EQ(mesh.faceCount(), k.sides - 2);
        EXPECT_EQ(mesh.edgeCount(), edges + k.sides - 3);
        EXPECT_EQ(mesh.triangleCount(), mesh.faceCount());
        for (const Face* f : test::faceList(mesh)) {
            EXPECT_EQ(f->normal, Vector3(0.0, 0.0, 1.0));
        }
    }
}

TEST(Tessellation, MixedMeshCutsOnlyWhatHasMoreThanThreeSides) {
    // A pentagon house with a triangle roof on each side and a quad porch below.
    Mesh mesh;
    const std::vector<Vector3> pos{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 3, 0}, {0, 2, 0},
                                   {3, 2, 0}, {-1, 2, 0}, {0, -1, 0}, {2, -1, 0}};
    test::buildMesh(mesh, pos, {{0, 1, 2, 3, 4}, {2, 5, 3}, {4, 3, 6}, {7, 8, 1, 0}});
    const int vertices = mesh.vertexCount();
    const int edges = mesh.edgeCount();
    std::vector<const HalfEdge*> boundary;
    for (const HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) {
        if (mesh.isOutside(h->face)) {
            boundary.push_back(h);
        }
    }
    std::vector<const HalfEdge*> boundaryNext;
    for (const HalfEdge* h : boundary) {
        boundaryNext.push_back(h->next);
    }
    EXPECT_EQ(tessellateMesh(mesh), 3);
    mesh.updateGeometry();
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.faceCount(), 3 + 2 + 2);
    EXPECT_EQ(mesh.edgeCount(), edges + 3);
    EXPECT_EQ(mesh.vertexCount(), vertices);
    EXPECT_EQ(mesh.triangleCount(), mesh.faceCount());
    // The boundary keeps its half-edges and their links.
    std::size_t outside = 0;
    for (const HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) {
        outside += mesh.isOutside(h->face) ? 1 : 0;
    }
    EXPECT_EQ(outside, boundary.size());
    for (std::size_t i = 0; i < boundary.size(); ++i) {
        EXPECT_EQ(boundary[i]->next, boundaryNext[i]);
    }
    EXPECT_EQ(mesh.boundsMin, Vector3(-1, -1, 0));
    EXPECT_EQ(mesh.boundsMax, Vector3(3, 3, 0));
}

TEST(Tessellation, QuadCubeDoublesItsFaces) {
    Mesh mesh;
    test::buildUnitCube(mesh);
    EXPECT_EQ(tessellateMesh(mesh), 6);
    mesh.updateGeometry();
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.faceCount(), 12);
    EXPECT_EQ(mesh.edgeCount(), 18);
    EXPECT_EQ(mesh.vertexCount(), 8);
    EXPECT_EQ(tessellateMesh(mesh), 0);  // nothing left to cut
}

TEST(Tessellation, LeavesFacesOfFewerThanThreeSidesAlone) {
    // A broken file: a two-corner face beside a quad and a one-corner face.
    Mesh mesh;
    const MeshFlags flags = test::buildMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}},
                                            {{0, 1, 2, 3}, {1, 0}, {4}});
    ASSERT_TRUE(hasFlag(flags, MeshFlags::BadBoundary));
    EXPECT_EQ(tessellateMesh(mesh), 1);
    mesh.updateGeometry();
    EXPECT_EQ(checkMeshInvariants(mesh, MeshCheck::Structural), std::string());
    EXPECT_EQ(mesh.faceCount(), 4);
    EXPECT_EQ(mesh.triangleCount(), 3);  // two cut triangles, and the one-corner face passes the test
}

TEST(Tessellation, LeavesAFaceUncutWhenItsCornerCannotBeTurned) {
    // Quad A (first corner 0) and a triangle fan about vertex 0 on the boundary, and quad B
    // beside A. Broken input can leave a boundary half-edge without a successor; here the
    // one ending at 0 loses it, so the turn around 0 finds nothing before A's first
    // half-edge. A stays whole; B is cut as usual.
    Mesh mesh;
    const std::vector<Vector3> pos{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    test::buildMesh(mesh, pos, {{0, 1, 2, 3}, {0, 3, 4}, {2, 1, 5, 6}});
    HalfEdge* intoCorner = test::findHalfEdge(mesh, pos[1], pos[0]);
    ASSERT_NE(intoCorner, nullptr);
    ASSERT_TRUE(mesh.isOutside(intoCorner->face));
    intoCorner->next = nullptr;
    EXPECT_EQ(tessellateMesh(mesh), 1);
    mesh.updateGeometry();
    EXPECT_EQ(checkMeshInvariants(mesh, MeshCheck::Structural), std::string());
    EXPECT_EQ(faceCorners(mesh, pos), (std::vector<std::vector<int>>{{2, 1, 5}, {5, 6, 2}, {0, 3, 4}, {0, 1, 2, 3}}));
}

}  // namespace
}  // namespace tessary
