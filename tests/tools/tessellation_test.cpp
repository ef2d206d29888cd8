// Tessellation on the mesh: the cut pattern, what it leaves alone, and faces it cannot cut.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

#include "mesh/mesh.h"
#include "support/test_support.h"
#include "tools/tessellation.h"
#include "tools_test_support.h"

namespace tessary {
namespace {

// Corner lists of every face, newest first, each from its first half-edge, as indices
// into the positions the mesh was built from.
std::vector<std::vector<int>> faceCorners(const Mesh& mesh, const std::vector<Vector3>& pos) {
    std::vector<std::vector<int>> out;
    for (const FaceId f : mesh.faces()) {
        std::vector<int> corners;
        for (const HalfEdgeId h : mesh.faceLoop(f)) {
            for (std::size_t i = 0; i < pos.size(); ++i) {
                if (Vector3(static_cast<float>(pos[i].x), static_cast<float>(pos[i].y), static_cast<float>(pos[i].z)) ==
                    mesh.position(mesh.origin(h))) {
                    corners.push_back(static_cast<int>(i));
                }
            }
        }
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
        mesh.updateGeometry(true);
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
        for (const FaceId f : mesh.faces()) {
            EXPECT_EQ(mesh.normal(f), Vector3(0.0, 0.0, 1.0));
        }
    }
}

TEST(Tessellation, MixedMeshCutsOnlyWhatHasMoreThanThreeSides) {
    // A pentagon house with a triangle roof on each side and a quad porch below.
    Mesh mesh;
    const std::vector<Vector3> pos{{0, 0, 0}, {2, 0, 0},  {2, 2, 0},  {1, 3, 0}, {0, 2, 0},
                                   {3, 2, 0}, {-1, 2, 0}, {0, -1, 0}, {2, -1, 0}};
    test::buildMesh(mesh, pos, {{0, 1, 2, 3, 4}, {2, 5, 3}, {4, 3, 6}, {7, 8, 1, 0}});
    const int vertices = mesh.vertexCount();
    const int edges = mesh.edgeCount();
    // The boundary by its ends, since compacting renumbers the half-edges.
    using Ends = std::array<double, 6>;
    auto ends = [&mesh](HalfEdgeId h) {
        const Vector3& a = mesh.position(mesh.origin(h));
        const Vector3& b = mesh.position(mesh.origin(mesh.twin(h)));
        return Ends{a.x, a.y, a.z, b.x, b.y, b.z};
    };
    std::map<Ends, Ends> boundaryNext;
    for (const HalfEdgeId h : mesh.halfEdges()) {
        if (Mesh::isOutside(mesh.face(h))) {
            boundaryNext[ends(h)] = ends(mesh.next(h));
        }
    }
    EXPECT_EQ(tessellateMesh(mesh), 3);
    mesh.updateGeometry(true);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.faceCount(), 3 + 2 + 2);
    EXPECT_EQ(mesh.edgeCount(), edges + 3);
    EXPECT_EQ(mesh.vertexCount(), vertices);
    EXPECT_EQ(mesh.triangleCount(), mesh.faceCount());
    // The boundary keeps its half-edges and their links.
    std::map<Ends, Ends> after;
    for (const HalfEdgeId h : mesh.halfEdges()) {
        if (Mesh::isOutside(mesh.face(h))) {
            after[ends(h)] = ends(mesh.next(h));
        }
    }
    EXPECT_EQ(after, boundaryNext);
    EXPECT_EQ(mesh.boundsMin, Vector3(-1, -1, 0));
    EXPECT_EQ(mesh.boundsMax, Vector3(3, 3, 0));
}

TEST(Tessellation, QuadCubeDoublesItsFaces) {
    Mesh mesh;
    test::buildUnitCube(mesh);
    EXPECT_EQ(tessellateMesh(mesh), 6);
    mesh.updateGeometry(true);
    ASSERT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.faceCount(), 12);
    EXPECT_EQ(mesh.edgeCount(), 18);
    EXPECT_EQ(mesh.vertexCount(), 8);
    EXPECT_EQ(tessellateMesh(mesh), 0);  // nothing left to cut
}

// Each triangle cut off a coloured face keeps that face's colour; the vertices keep theirs.
TEST(Tessellation, CutTrianglesKeepTheirFacesColour) {
    Mesh mesh;
    test::buildUnitCube(mesh);
    std::vector<Rgba> faces, vertices;
    for (std::uint8_t i = 0; i < 6; ++i) {
        faces.push_back({i, static_cast<std::uint8_t>(10 * i), 0, 255});
    }
    for (std::uint8_t i = 0; i < 8; ++i) {
        vertices.push_back({0, 0, i, 255});
    }
    mesh.setFaceColors(faces);
    mesh.setVertexColors(vertices);
    ASSERT_EQ(tessellateMesh(mesh), 6);
    ASSERT_MESH_VALID(mesh);
    mesh.updateGeometry(true);
    // The two triangles of one colour are the two halves of one side: they face the same way.
    for (const Rgba& c : faces) {
        std::vector<Vector3> normals;
        for (FaceId f : mesh.faces()) {
            if (mesh.color(f) == c) {
                normals.push_back(mesh.normal(f));
            }
        }
        ASSERT_EQ(normals.size(), 2U);
        EXPECT_EQ(normals[0], normals[1]);
    }
    EXPECT_EQ(mesh.vertexColors(), vertices);
}

TEST(Tessellation, LeavesFacesOfFewerThanThreeSidesAlone) {
    // A broken file: a two-corner face beside a quad and a one-corner face.
    Mesh mesh;
    const MeshFlags flags =
        test::buildMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2, 3}, {1, 0}, {4}});
    ASSERT_TRUE(hasFlag(flags, MeshFlags::BadBoundary));
    EXPECT_EQ(tessellateMesh(mesh), 1);
    mesh.updateGeometry(false);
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
    const HalfEdgeId intoCorner = test::findHalfEdge(mesh, pos[1], pos[0]);
    ASSERT_TRUE(intoCorner.valid());
    ASSERT_TRUE(Mesh::isOutside(mesh.face(intoCorner)));
    mesh.setNext(intoCorner, HalfEdgeId());
    EXPECT_EQ(tessellateMesh(mesh), 1);
    mesh.updateGeometry(false);
    EXPECT_EQ(checkMeshInvariants(mesh, MeshCheck::Structural), std::string());
    EXPECT_EQ(faceCorners(mesh, pos), (std::vector<std::vector<int>>{{2, 1, 5}, {5, 6, 2}, {0, 3, 4}, {0, 1, 2, 3}}));
}

}  // namespace
}  // namespace tessary
