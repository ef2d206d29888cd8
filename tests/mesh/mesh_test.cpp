// The mesh: its records and walks, compacting, and its normals on all cores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <type_traits>

#include "mesh/mesh.h"
#include "mesh/mesh_builder.h"
#include "mesh/record_array.h"
#include "support/mesh_signature.h"
#include "support/test_support.h"

namespace tessary {
namespace {

using test::linkSignature;

std::vector<std::uint32_t> indices(auto range) {
    std::vector<std::uint32_t> out;
    for (auto id : range) {
        out.push_back(id.index());
    }
    return out;
}

// The builder's worked example: one triangle; its hole runs 1 -> 0 -> 2 -> 1.
TEST(Mesh, SingleTriangleClosesItsHoleWithThreeBoundaryHalfEdges) {
    Mesh mesh;
    EXPECT_EQ(toBits(test::buildSingleTriangle(mesh)), 0U);
    ASSERT_EQ(mesh.halfEdgeCount(), 6);
    EXPECT_EQ(indices(mesh.faceLoop(FaceId(0))), (std::vector<std::uint32_t>{0, 1, 2}));
    const HalfEdgeId e0(3), e1(4), e2(5);  // twins of 0 -> 1, 1 -> 2, 2 -> 0
    EXPECT_EQ(mesh.twin(e0), HalfEdgeId(0));
    EXPECT_EQ(mesh.origin(e0), VertexId(1));
    EXPECT_TRUE(Mesh::isOutside(mesh.face(e0)));
    EXPECT_EQ(mesh.next(e0), e2);
    EXPECT_EQ(mesh.next(e2), e1);
    EXPECT_EQ(mesh.next(e1), e0);
    // Around vertex 0: its face half-edge, then the boundary one leaving it.
    EXPECT_EQ(indices(mesh.halfEdgesAround(VertexId(0))), (std::vector<std::uint32_t>{0, 5}));
    EXPECT_EQ(indices(mesh.faces()), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(indices(mesh.vertices()), (std::vector<std::uint32_t>{2, 1, 0}));  // newest first
}

TEST(Mesh, UnusedVertexHasNoHalfEdgesAround) {
    Mesh mesh;
    const VertexId v = mesh.addVertex({1, 2, 3});
    EXPECT_TRUE(indices(mesh.halfEdgesAround(v)).empty());
    mesh.computeBounds();
    EXPECT_EQ(mesh.boundsMin, Vector3(1, 2, 3));
}

// Two tetrahedra and two vertices no face uses; the first tetrahedron and one unused vertex
// removed. Compacting keeps the order of what is left and renumbers every link: the same
// records and links as a mesh built from what is left.
TEST(Mesh, CompactingKeepsTheOrderAndRenumbersTheLinks) {
    const std::vector<Vector3> pos{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5},
                                   {3, 0, 0}, {4, 0, 0}, {3, 1, 0}, {3, 0, 1}, {6, 6, 6}};
    const std::vector<std::vector<int>> faces{{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2},
                                              {5, 7, 6}, {5, 6, 8}, {6, 7, 8}, {5, 8, 7}};
    Mesh mesh;
    test::buildMesh(mesh, pos, faces);
    Mesh expected;
    test::buildMesh(expected, {pos.begin() + 5, pos.end()}, {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}});

    for (std::uint32_t j = 0; j < 4; ++j) {
        mesh.removeFace(FaceId(j));
        for (std::uint32_t e = 0; e < 3; ++e) {
            mesh.removeHalfEdge(HalfEdgeId(3 * j + e));
        }
    }
    for (std::uint32_t i = 0; i < 5; ++i) {
        mesh.removeVertex(VertexId(i));
    }
    EXPECT_EQ(mesh.faceCount(), 4);
    EXPECT_EQ(indices(mesh.faces()), (std::vector<std::uint32_t>{7, 6, 5, 4}));
    mesh.compact();
    EXPECT_EQ(mesh.vertexCount(), 5);
    EXPECT_EQ(mesh.halfEdgeCount(), 12);
    EXPECT_EQ(linkSignature(mesh), linkSignature(expected));
    EXPECT_EQ(mesh.position(VertexId(4)), Vector3(6, 6, 6));
    mesh.updateGeometry(true);
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(mesh.normal(FaceId(3)), expected.normal(FaceId(3)));
    EXPECT_EQ(mesh.positionSum, expected.positionSum);
}

// Dropping the oldest vertices and faces while other records are marked removed is the
// same as marking those too and compacting.
TEST(Mesh, DroppingTheOldestRecordsWithOthersRemovedCompactsAsMarkingThemWould) {
    const std::vector<Vector3> pos{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5},
                                   {3, 0, 0}, {4, 0, 0}, {3, 1, 0}, {3, 0, 1}, {6, 6, 6}};
    const std::vector<std::vector<int>> faces{{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2},
                                              {5, 7, 6}, {5, 6, 8}, {6, 7, 8}, {5, 8, 7}};
    Mesh marked;
    Mesh dropped;
    test::buildMesh(marked, pos, faces);
    test::buildMesh(dropped, pos, faces);
    for (std::uint32_t e = 0; e < 12; ++e) {
        marked.removeHalfEdge(HalfEdgeId(e));
        dropped.removeHalfEdge(HalfEdgeId(e));
    }
    for (std::uint32_t i = 0; i < 5; ++i) {
        marked.removeVertex(VertexId(i));
    }
    for (std::uint32_t j = 0; j < 4; ++j) {
        marked.removeFace(FaceId(j));
    }
    marked.compact();
    dropped.dropOldest(5, 4);
    EXPECT_EQ(dropped.vertexCount(), 5);
    EXPECT_EQ(dropped.faceCount(), 4);
    EXPECT_EQ(linkSignature(dropped), linkSignature(marked));
    EXPECT_EQ(dropped.position(VertexId(0)), Vector3(3, 0, 0));
}

std::vector<std::uint32_t> sorted(std::vector<std::uint32_t> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// A quad 0 1 2 3 and a triangle 2 1 4 on its edge 1 2: every vertex is on the one hole.
TEST(MeshWalks, NeighboursFacesAndLoopsOfAnOpenMesh) {
    Mesh mesh;
    ASSERT_EQ(toBits(test::buildMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0.5, 0}},
                                     {{0, 1, 2, 3}, {2, 1, 4}})),
              toBits(MeshFlags::HasQuads));
    EXPECT_EQ(mesh.cornerCount(FaceId(0)), 4);
    EXPECT_EQ(mesh.cornerCount(FaceId(1)), 3);
    EXPECT_EQ(sorted(indices(mesh.vertexRing(VertexId(1)))), (std::vector<std::uint32_t>{0, 2, 4}));
    EXPECT_EQ(sorted(indices(mesh.vertexRing(VertexId(3)))), (std::vector<std::uint32_t>{0, 2}));
    // The outside is passed over wherever it falls in the turn.
    for (std::uint32_t v = 0; v < 5; ++v) {
        std::vector<std::uint32_t> faces;
        std::vector<std::uint32_t> targets;
        for (HalfEdgeId h : mesh.halfEdgesAround(VertexId(v))) {
            if (!Mesh::isOutside(mesh.face(h))) {
                faces.push_back(mesh.face(h).index());
            }
            targets.push_back(mesh.origin(mesh.next(h)).index());
        }
        // Turning from another of its half-edges: the same turn, rotated.
        std::vector<std::uint32_t> rotated = indices(mesh.halfEdgesAround(VertexId(v)));
        ASSERT_GE(rotated.size(), 2U);
        std::rotate(rotated.begin(), rotated.begin() + 1, rotated.end());
        EXPECT_EQ(indices(mesh.halfEdgesAround(HalfEdgeId(rotated[0]))), rotated) << "vertex " << v;
        EXPECT_EQ(indices(mesh.facesAround(VertexId(v))), faces) << "vertex " << v;
        EXPECT_EQ(indices(mesh.vertexRing(VertexId(v))), targets) << "vertex " << v;
        EXPECT_TRUE(mesh.isBoundary(VertexId(v))) << "vertex " << v;
    }
    EXPECT_EQ(sorted(indices(mesh.facesAround(VertexId(2)))), (std::vector<std::uint32_t>{0, 1}));
    int boundary = 0;
    for (HalfEdgeId h : mesh.halfEdges()) {
        EXPECT_EQ(mesh.next(mesh.prev(h)), h);
        EXPECT_EQ(mesh.face(mesh.prev(h)), mesh.face(h));
        EXPECT_EQ(mesh.target(h), mesh.origin(mesh.next(h)));
        boundary += mesh.isBoundary(h) ? 1 : 0;
    }
    EXPECT_EQ(boundary, 5);
}

TEST(MeshWalks, ClosedMeshAndUnusedVertexHaveNoBoundary) {
    Mesh mesh;
    test::buildTetrahedron(mesh);
    const VertexId unused = mesh.addVertex({5, 5, 5});
    for (VertexId v : mesh.vertices()) {
        EXPECT_FALSE(mesh.isBoundary(v));
    }
    EXPECT_EQ(indices(mesh.vertexRing(unused)).size(), 0U);
    EXPECT_EQ(indices(mesh.facesAround(unused)).size(), 0U);
    EXPECT_EQ(sorted(indices(mesh.facesAround(VertexId(0)))).size(), 3U);
}

// On a loop cut open (a mesh built from broken input) the walk stops at the cut.
TEST(MeshWalks, PrevOnABrokenLoopIsNone) {
    Mesh mesh;
    test::buildSingleTriangle(mesh);
    EXPECT_EQ(mesh.prev(HalfEdgeId(0)), HalfEdgeId(2));
    mesh.setNext(HalfEdgeId(2), HalfEdgeId());
    EXPECT_FALSE(mesh.prev(HalfEdgeId(0)).valid());
    EXPECT_FALSE(mesh.prev(HalfEdgeId(1)).valid());
}

TEST(RecordArray, IsAddressedByItsOwnKindOfHandle) {
    VertexArray<int> marks(3, 7);
    marks[VertexId(2)] = 9;
    EXPECT_EQ(marks[VertexId(0)], 7);
    EXPECT_EQ(marks[VertexId(2)], 9);
    static_assert(!std::is_invocable_v<decltype(&VertexArray<int>::size), FaceId>);
    marks.release();
    EXPECT_TRUE(marks.empty());
}

TEST(MeshBuilder, RefusesCornersOutOfRangeAndEmptyFaces) {
    const float coords[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int tri[] = {0, 1, 3};
    const int* faces[] = {tri};
    const int three[] = {3};
    const int none[] = {0};
    Mesh mesh;
    MeshFlags flags;
    EXPECT_FALSE(buildMeshFromPolygons(3, coords, 1, three, faces, 3, mesh, flags));  // index 3 of 3
    EXPECT_FALSE(buildMeshFromPolygons(3, coords, 1, none, faces, 3, mesh, flags));   // no corners
    EXPECT_FALSE(buildMeshFromPolygons(-1, coords, 0, three, faces, 3, mesh, flags));
}

// Normals on all cores: a mesh large enough to be split among threads gives, bit for bit,
// the sums of the sequential face-by-face route.
// Two apexes of valence n over a bumpy ring, the faces in a scrambled order: short fans and
// long ones sum their faces newest first, as the face-by-face pass does.
TEST(MeshGeometry, VertexNormalsOfShortAndLongFansEqualTheSequentialOnes) {
    for (int n : {3, 24, 25, 200}) {
        SCOPED_TRACE(n);
        std::vector<Vector3> pos{{0, 0, 1.5}, {0, 0, -1.5}};
        std::vector<std::vector<int>> faces;
        for (int i = 0; i < n; ++i) {
            const double a = 6.283185307179586 * i / n;
            pos.emplace_back(std::cos(a), std::sin(a), 0.2 * std::sin(5.0 * a));
            const int here = 2 + i;
            const int next = 2 + (i + 1) % n;
            faces.push_back({0, here, next});
            faces.push_back({1, next, here});
        }
        std::mt19937 scramble(7);
        std::shuffle(faces.begin(), faces.end(), scramble);
        Mesh fans;
        Mesh faceByFace;
        ASSERT_FALSE(hasFlag(test::buildMesh(fans, pos, faces), MeshFlags::BadBoundary));
        test::buildMesh(faceByFace, pos, faces);
        fans.updateGeometry(true);
        faceByFace.updateGeometry(false);
        for (VertexId v : fans.vertices()) {
            ASSERT_EQ(fans.normal(v), faceByFace.normal(v));
        }
    }
}

TEST(MeshGeometry, ParallelNormalsEqualTheSequentialOnes) {
    // A bumpy 200 x 200 grid: 40,401 vertices, 80,000 faces, several threads each.
    const int n = 200;
    std::vector<Vector3> pos;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            pos.emplace_back(i, j, std::sin(i * 0.37) * std::cos(j * 0.21));
        }
    }
    std::vector<std::vector<int>> faces;
    auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    Mesh parallel;
    Mesh sequential;
    ASSERT_FALSE(hasFlag(test::buildMesh(parallel, pos, faces), MeshFlags::BadBoundary));
    test::buildMesh(sequential, pos, faces);
    parallel.updateGeometry(true);
    sequential.updateGeometry(false);
    for (VertexId v : parallel.vertices()) {
        ASSERT_EQ(parallel.normal(v), sequential.normal(v));
    }
    for (FaceId f : parallel.faces()) {
        ASSERT_EQ(parallel.normal(f), sequential.normal(f));
    }
    EXPECT_EQ(parallel.positionSum, sequential.positionSum);
    EXPECT_EQ(parallel.boundsMin, sequential.boundsMin);
    EXPECT_EQ(parallel.boundsMax, sequential.boundsMax);
    EXPECT_EQ(parallel.triangleCount(), sequential.triangleCount());
}

}  // namespace
}  // namespace tessary
