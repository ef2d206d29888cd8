// Building the mesh from indexed polygons: record order, twins and boundary loops,
// the flags, derived geometry, and the removal marks the algorithms rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/mesh_builder.h"
#include "support/mesh_signature.h"
#include "support/test_support.h"

namespace tessary::test {
namespace {

// Counts half-edges by following next links until the walk is back at its start. The result is -1
// when a link is invalid or when 1000 steps have not closed the loop, so a broken chain fails the
// comparison instead of hanging the test.
int loopLength(const Mesh& mesh, HalfEdgeId start) {
    int n = 0;
    HalfEdgeId h = start;
    do {
        ++n;
        h = mesh.next(h);
    } while (h.valid() && h != start && n < 1000);
    return h == start ? n : -1;
}

TEST(MeshBuilder, ClosedTetrahedronHasPairedTwinsAndNewestFirstWalks) {
    Mesh mesh;
    const MeshFlags flags = buildTetrahedron(mesh);
    EXPECT_TRUE(hasFlag(flags, MeshFlags::Closed));
    EXPECT_FALSE(hasFlag(flags, MeshFlags::BadBoundary));
    EXPECT_EQ(mesh.vertexCount(), 4);
    EXPECT_EQ(mesh.faceCount(), 4);
    // Four triangles give 4 * 3 = 12 half-edges; with every one paired to a twin, that makes 6
    // edges.
    EXPECT_EQ(mesh.halfEdgeCount(), 12);
    EXPECT_EQ(mesh.edgeCount(), 6);
    ASSERT_MESH_VALID(mesh);
    // Input vertex 3 (0,0,1) was created last, so a walk meets it first.
    EXPECT_EQ(mesh.position(*mesh.vertices().begin()).z, 1.0);
    // Ids still follow input order: index 0 is the first position given, although the walk above
    // starts at the last.
    EXPECT_EQ(mesh.position(VertexId(0)).x, 0.0);
    for (const FaceId f : mesh.faces()) {
        EXPECT_EQ(loopLength(mesh, mesh.halfEdge(f)), 3);
    }
}

TEST(MeshBuilder, MeshWithAHoleGetsOneBoundaryLoopOnTheOutsideFace) {
    Mesh mesh;
    const MeshFlags flags = buildFlatGrid(mesh, 3);
    EXPECT_FALSE(hasFlag(flags, MeshFlags::Closed));
    EXPECT_FALSE(hasFlag(flags, MeshFlags::BadBoundary));
    ASSERT_MESH_VALID(mesh);
    int boundary = 0;
    HalfEdgeId some;
    for (const HalfEdgeId h : mesh.halfEdges()) {
        if (Mesh::isOutside(mesh.face(h))) {
            ++boundary;
            some = h;
        }
    }
    // A 3 by 3 grid has 4 * 3 = 12 rim edges. The loop walked from any one of them must have the
    // same length, which proves that all outside half-edges lie on a single loop and not on
    // several shorter ones.
    EXPECT_EQ(boundary, 12);
    ASSERT_TRUE(some.valid());
    EXPECT_EQ(loopLength(mesh, some), 12);
}

TEST(MeshBuilder, BoundaryVertexOfHighValenceIsNotBad) {
    // A fan of 80 triangles around the centre of an open disc.
    std::vector<Vector3> pos{{0, 0, 0}};
    std::vector<std::vector<int>> faces;
    const int n = 80;
    for (int i = 0; i <= n; ++i) {
        // The rim runs from 0 to 3.0 radians, less than half a turn, so the fan never closes and
        // the centre itself lies on the boundary.
        const double a = 3.0 * i / n;
        pos.emplace_back(std::cos(a), std::sin(a), 0);
    }
    for (int i = 1; i <= n; ++i) {
        // Position 0 is the centre, so rim corners are numbered 1 to 81 and the last triangle is
        // 0, 80, 81.
        faces.push_back({0, i, i + 1});
    }
    Mesh mesh;
    const MeshFlags flags = buildMesh(mesh, pos, faces);
    EXPECT_FALSE(hasFlag(flags, MeshFlags::BadBoundary));
    EXPECT_MESH_VALID(mesh);
}

TEST(MeshBuilder, RefusesBadIndicesWithoutTouchingTheMesh) {
    Mesh mesh;
    buildTetrahedron(mesh);
    const float coords[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int counts[] = {3};
    // With three vertices the valid indices are 0 to 2, so 3 is the smallest index out of range.
    const int bad[] = {0, 1, 3};
    const int* indices[] = {bad};
    MeshFlags flags{};
    EXPECT_FALSE(buildMeshFromPolygons(3, coords, 1, counts, indices, 3, mesh, flags));
    EXPECT_FALSE(buildMeshFromPolygons(-1, coords, 1, counts, indices, 3, mesh, flags));
    // The four vertices are the tetrahedron's: a refused build must return before it clears or
    // fills the target.
    EXPECT_EQ(mesh.vertexCount(), 4);
    EXPECT_MESH_VALID(mesh);
}

TEST(MeshBuilder, FlagsQuadsAndPolygons) {
    Mesh cube;
    EXPECT_TRUE(hasFlag(buildUnitCube(cube), MeshFlags::HasQuads));
    Mesh mixed;
    // A pentagon and a triangle, which share the edge between 0 and 1 in opposite directions.
    // Neither has four corners, so the quad flag must stay unset.
    const MeshFlags flags = buildMesh(mixed, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}, {0, -1, 0}},
                                      {{0, 1, 2, 3, 4}, {0, 5, 1}});
    EXPECT_TRUE(hasFlag(flags, MeshFlags::HasPolygons));
    EXPECT_FALSE(hasFlag(flags, MeshFlags::HasQuads));
    EXPECT_MESH_VALID(mixed);
}

TEST(MeshGeometry, BoundsNormalsAndCentroid) {
    Mesh mesh;
    buildUnitCube(mesh);
    mesh.updateGeometry(true);
    EXPECT_EQ(mesh.boundsMin.x, 0.0);
    EXPECT_EQ(mesh.boundsMax.z, 1.0);
    EXPECT_EQ(mesh.centroid().y, 0.5);
    for (const FaceId f : mesh.faces()) {
        // Outward normals: pointing away from the centre.
        const Vector3 toFace = mesh.position(mesh.origin(mesh.halfEdge(f))) - Vector3(0.5, 0.5, 0.5);
        const Vector3& n = mesh.normal(f);
        // Any corner of the face will do: its offset from the centre is 0.5 along the outward
        // axis, so a unit normal gives 0.5 and a flipped one -0.5.
        EXPECT_GT(toFace.x * n.x + toFace.y * n.y + toFace.z * n.z, 0.0);
    }
    // With no vertices the bounds take a fixed fallback, and the centroid is NaN because there are
    // no positions to average.
    Mesh empty;
    empty.computeBounds();
    EXPECT_EQ(empty.boundsMin.x, -1.0);
    EXPECT_TRUE(std::isnan(empty.centroid().x));
}

TEST(MeshRecords, RemoveCompactAndClearKeepCountsRight) {
    Mesh mesh;
    buildMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2}});
    mesh.removeVertex(VertexId(3));  // the vertex no face uses
    EXPECT_EQ(mesh.vertexCount(), 3);
    EXPECT_EQ(*mesh.vertices().begin(), VertexId(2));  // walks pass over it
    EXPECT_MESH_VALID(mesh);
    // The count is 3 before and after: a marked vertex has already left the count, and compacting
    // only takes its record out of storage.
    mesh.compact();
    EXPECT_EQ(mesh.vertexCount(), 3);
    EXPECT_MESH_VALID(mesh);
    mesh.clear();
    EXPECT_EQ(mesh.vertexCount(), 0);
    EXPECT_EQ(mesh.halfEdgeCount(), 0);
    EXPECT_EQ(mesh.faceCount(), 0);
}

// Random polygon soups over few vertices: many repeated, reversed and shared edges.
TEST(MeshBuilder, BothTwinSearchesBuildTheSameMesh) {
    // The fixed seed makes the soups the same on each run, so the round number in a failure
    // message is enough to find the case again.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const int vertices = 3 + static_cast<int>(random() % 12);
        std::vector<Vector3> pos;
        for (int i = 0; i < vertices; ++i) {
            pos.emplace_back(i, i * i % 7, i % 3);
        }
        std::vector<std::vector<int>> faces(1 + random() % 20);
        for (auto& f : faces) {
            // One to five corners, drawn with repeats, so faces with one or two corners or with
            // the same vertex twice are part of the input. Both searches must agree on these too.
            f.resize(1 + random() % 5);
            for (int& c : f) {
                c = static_cast<int>(random() % static_cast<unsigned>(vertices));
            }
        }
        Mesh fast;
        Mesh general;
        const MeshFlags fastFlags = buildMesh(fast, pos, faces, TwinSearch::Automatic);
        const MeshFlags generalFlags = buildMesh(general, pos, faces, TwinSearch::EdgeIndex);
        ASSERT_EQ(toBits(fastFlags), toBits(generalFlags)) << "round " << round;
        ASSERT_EQ(linkSignature(fast), linkSignature(general)) << "round " << round;
        // Soups flagged with a bad boundary get only the structural check; the stricter
        // consistency check applies to the others.
        EXPECT_EQ(checkMeshInvariants(
                      fast, hasFlag(fastFlags, MeshFlags::BadBoundary) ? MeshCheck::Structural : MeshCheck::Consistent),
                  "");
    }
}

TEST(MeshBuilder, HighValenceVerticesTakeTheGeneralSearch) {
    // 200 triangles around one vertex: beyond the bucket scan, the same closed result.
    std::vector<Vector3> pos{{0, 0, 1}, {0, 0, -1}};
    std::vector<std::vector<int>> faces;
    const int n = 200;
    for (int i = 0; i < n; ++i) {
        pos.emplace_back(std::cos(6.283 * i / n), std::sin(6.283 * i / n), 0);
    }
    for (int i = 0; i < n; ++i) {
        // The modulo closes the ring: for i = 199 the next rim vertex is 2 + 0. The two triangles
        // of each step run along their rim edge in opposite directions, so those half-edges pair
        // up and the mesh is closed, with 200 faces at each pole.
        faces.push_back({0, 2 + i, 2 + (i + 1) % n});
        faces.push_back({1, 2 + (i + 1) % n, 2 + i});
    }
    Mesh mesh;
    const MeshFlags flags = buildMesh(mesh, pos, faces);
    EXPECT_TRUE(hasFlag(flags, MeshFlags::Closed));
    EXPECT_FALSE(hasFlag(flags, MeshFlags::BadBoundary));
    EXPECT_MESH_VALID(mesh);
}

}  // namespace
}  // namespace tessary::test
