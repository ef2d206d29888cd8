// Building the half-edge mesh from indexed polygons: record order, twins and boundary loops,
// the flags, and the list operations the algorithms rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <unordered_map>
#include <vector>

#include "mesh/mesh_builder.h"
#include "support/test_support.h"

namespace tessary::test {
namespace {

// Builds small meshes from positions and corner indices and checks the linked records that come
// out: counts, twins, boundary loops, flags and list order. loopLength follows next from one
// half-edge back to itself and gives -1 when it meets null or has not closed within 1000 steps, so
// a damaged loop fails a comparison instead of hanging the run. linkFingerprint turns pointers
// into list positions, which lets two separately allocated meshes be compared link by link.
int loopLength(const HalfEdge* start) {
    int n = 0;
    const HalfEdge* h = start;
    do {
        ++n;
        h = h->next;
    } while (h != nullptr && h != start && n < 1000);
    return h == start ? n : -1;
}

TEST(MeshBuilder, ClosedTetrahedronHasPairedTwinsAndNewestFirstLists) {
    Mesh mesh;
    const MeshFlags flags = buildTetrahedron(mesh);
    EXPECT_TRUE(hasFlag(flags, MeshFlags::Closed));
    EXPECT_FALSE(hasFlag(flags, MeshFlags::BadBoundary));
    EXPECT_EQ(mesh.vertexCount(), 4);
    EXPECT_EQ(mesh.faceCount(), 4);
    EXPECT_EQ(mesh.halfEdgeCount(), 12);
    EXPECT_EQ(mesh.edgeCount(), 6);
    ASSERT_MESH_VALID(mesh);
    // Input vertex 3 (0,0,1) was created last, so it heads the list.
    EXPECT_EQ(mesh.vertices->position.z, 1.0);
    EXPECT_EQ(vertexList(mesh).back()->position.x, 0.0);
    for (const Face* f : faceList(mesh)) {
        EXPECT_EQ(loopLength(f->halfEdge), 3);
    }
}

TEST(MeshBuilder, MeshWithAHoleGetsOneBoundaryLoopOnTheOutsideFace) {
    Mesh mesh;
    const MeshFlags flags = buildFlatGrid(mesh, 3);
    EXPECT_FALSE(hasFlag(flags, MeshFlags::Closed));
    EXPECT_FALSE(hasFlag(flags, MeshFlags::BadBoundary));
    ASSERT_MESH_VALID(mesh);
    int boundary = 0;
    const HalfEdge* some = nullptr;
    for (const HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) {
        if (mesh.isOutside(h->face)) {
            ++boundary;
            some = h;
        }
    }
    EXPECT_EQ(boundary, 12);
    ASSERT_NE(some, nullptr);
    // The walk from one boundary half-edge covers as many as were counted, 4 sides of 3 edges, so
    // they form a single loop and not several.
    EXPECT_EQ(loopLength(some), 12);
}

TEST(MeshBuilder, BoundaryVertexOfHighValenceIsNotBad) {
    // A fan of 80 triangles around the centre of an open disc.
    std::vector<Vector3> pos{{0, 0, 0}};
    std::vector<std::vector<int>> faces;
    const int n = 80;
    // 81 rim points at angles 0 to 3.0 radians, short of a full turn: rim point i has index i + 1,
    // and the centre stays on the boundary between vertices 1 and 81.
    for (int i = 0; i <= n; ++i) {
        const double a = 3.0 * i / n;
        pos.emplace_back(std::cos(a), std::sin(a), 0);
    }
    for (int i = 1; i <= n; ++i) {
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
    const int bad[] = {0, 1, 3};
    const int* indices[] = {bad};
    MeshFlags flags{};
    EXPECT_FALSE(buildMeshFromPolygons(3, coords, 1, counts, indices, OffPlain, mesh, flags));
    EXPECT_FALSE(buildMeshFromPolygons(-1, coords, 1, counts, indices, OffPlain, mesh, flags));
    EXPECT_EQ(mesh.vertexCount(), 4);
    EXPECT_MESH_VALID(mesh);
}

TEST(MeshBuilder, FlagsQuadsAndPolygons) {
    Mesh cube;
    EXPECT_TRUE(hasFlag(buildUnitCube(cube), MeshFlags::HasQuads));
    Mesh mixed;
    // The pentagon runs from 0 to 1 and the triangle from 1 back to 0, so the two faces meet as
    // twins across that edge.
    const MeshFlags flags = buildMesh(mixed, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}, {0, -1, 0}},
                                      {{0, 1, 2, 3, 4}, {0, 5, 1}});
    EXPECT_TRUE(hasFlag(flags, MeshFlags::HasPolygons));
    EXPECT_FALSE(hasFlag(flags, MeshFlags::HasQuads));
    EXPECT_MESH_VALID(mixed);
}

TEST(HalfEdge, PrevGivesUpOnABrokenLoop) {
    Mesh mesh;
    buildTetrahedron(mesh);
    HalfEdge* h = mesh.faces->halfEdge;
    EXPECT_EQ(h->prev(mesh.halfEdgeCount())->next, h);
    HalfEdge* saved = h->next;
    // h was the one half-edge whose next was saved. With that link cut, following next from saved
    // reaches h and ends at null, so there is no predecessor to find.
    h->next = nullptr;
    EXPECT_EQ(saved->prev(mesh.halfEdgeCount()), nullptr);
    h->next = saved;
}

TEST(MeshGeometry, BoundsNormalsAndCentroid) {
    Mesh mesh;
    buildUnitCube(mesh);
    mesh.updateGeometry();
    EXPECT_EQ(mesh.boundsMin.x, 0.0);
    EXPECT_EQ(mesh.boundsMax.z, 1.0);
    EXPECT_EQ(mesh.centroid().y, 0.5);
    for (const Face* f : faceList(mesh)) {
        // Outward normals: pointing away from the centre.
        const Vector3 toFace = f->halfEdge->origin->position - Vector3(0.5, 0.5, 0.5);
        // Whichever corner the face starts at will do: on the side z = 1 each corner has toFace.z
        // = 0.5, so a normal along +z gives a positive product and an inward one a negative.
        EXPECT_GT(toFace.x * f->normal.x + toFace.y * f->normal.y + toFace.z * f->normal.z, 0.0);
    }
    Mesh empty;
    // Without vertices the bounds still get a defined box, but the centroid is NaN, so callers
    // have to test for an empty mesh before using it.
    empty.computeBounds();
    EXPECT_EQ(empty.boundsMin.x, -1.0);
    EXPECT_TRUE(std::isnan(empty.centroid().x));
}

TEST(MeshLists, RemoveAndClearKeepCountsRight) {
    Mesh mesh;
    buildTetrahedron(mesh);
    Vertex* v = mesh.vertices;
    mesh.removeVertex(v);
    EXPECT_EQ(mesh.vertexCount(), 3);
    EXPECT_NE(mesh.vertices, v);
    // removeVertex unlinks the record without freeing it, so the same pointer can be added again;
    // it goes in at the head.
    mesh.addVertex(v);
    EXPECT_EQ(mesh.vertices, v);
    mesh.clear();
    EXPECT_TRUE(mesh.isEmpty());
    EXPECT_EQ(mesh.halfEdgeCount(), 0);
}

}  // namespace
}  // namespace tessary::test

namespace tessary::test {
namespace {

// Every link of the mesh as list positions, so two builds can be compared record by record.
std::vector<long> linkFingerprint(const Mesh& mesh) {
    std::unordered_map<const void*, long> at;
    // One counter runs through all three lists, so a position names one record whatever its kind:
    // a tetrahedron has vertices 0-3, faces 4-7 and half-edges 8-19.
    long n = 0;
    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) at[v] = n++;
    for (const Face* f = mesh.faces; f != nullptr; f = f->listNext) at[f] = n++;
    for (const HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) at[h] = n++;
    // The outside face is a member of the mesh and not in its face list, so it needs its own
    // number, distinct from the -1 of a null link.
    at[&mesh.outside] = -2;
    // at() throws for a pointer that is in none of the lists, so a stray link fails the test
    // instead of getting a number.
    auto id = [&](const void* p) { return p == nullptr ? -1L : at.at(p); };
    std::vector<long> out;
    for (const HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) {
        out.insert(out.end(), {id(h->twin), id(h->next), id(h->face), id(h->origin)});
    }
    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) out.push_back(id(v->halfEdge));
    return out;
}

// Random polygon soups over few vertices: many repeated, reversed and shared edges.
TEST(MeshBuilder, BothTwinSearchesBuildTheSameMesh) {
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const int vertices = 3 + static_cast<int>(random() % 12);
        std::vector<Vector3> pos;
        for (int i = 0; i < vertices; ++i) {
            pos.emplace_back(i, i * i % 7, i % 3);
        }
        std::vector<std::vector<int>> faces(1 + random() % 20);
        for (auto& f : faces) {
            // One or two corners, or the same vertex twice in a face, are possible here, so both
            // searches also meet degenerate loops.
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
        ASSERT_EQ(linkFingerprint(fast), linkFingerprint(general)) << "round " << round;
        // A soup flagged BadBoundary is held to the structural check alone; the others must pass
        // the consistent one.
        EXPECT_EQ(checkMeshInvariants(fast, hasFlag(fastFlags, MeshFlags::BadBoundary) ? MeshCheck::Structural
                                                                                       : MeshCheck::Consistent),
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
        faces.push_back({0, 2 + i, 2 + (i + 1) % n});
        // The lower fan runs each rim edge the other way, 3 to 2 where the upper has 2 to 3, so
        // they pair up. The modulo closes the ring: i = 199 joins vertex 201 to vertex 2.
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
