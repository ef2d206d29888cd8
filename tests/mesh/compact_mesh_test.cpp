// The compact mesh: its records and walks, and its builder against the pointer mesh's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "mesh/compact_mesh.h"
#include "mesh/compact_mesh_builder.h"
#include "support/kernel_comparison.h"
#include "support/test_support.h"

namespace tessary {
namespace {

using test::buildCompact;
using test::builderInputOf;
using test::linkSignature;

std::vector<std::uint32_t> indices(auto range) {
    std::vector<std::uint32_t> out;
    for (auto id : range) {
        out.push_back(id.index());
    }
    return out;
}

// The builder's worked example: one triangle; its hole runs 1 -> 0 -> 2 -> 1.
TEST(CompactMesh, SingleTriangleClosesItsHoleWithThreeBoundaryHalfEdges) {
    Mesh reference;
    test::buildMesh(reference, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    CompactMesh mesh;
    EXPECT_EQ(toBits(buildCompact(builderInputOf(reference), mesh)), 0U);
    ASSERT_EQ(mesh.halfEdgeCount(), 6);
    EXPECT_EQ(indices(mesh.faceLoop(FaceId(0))), (std::vector<std::uint32_t>{0, 1, 2}));
    const HalfEdgeId e0(3), e1(4), e2(5);  // twins of 0 -> 1, 1 -> 2, 2 -> 0
    EXPECT_EQ(mesh.twin(e0), HalfEdgeId(0));
    EXPECT_EQ(mesh.origin(e0), VertexId(1));
    EXPECT_TRUE(CompactMesh::isOutside(mesh.face(e0)));
    EXPECT_EQ(mesh.next(e0), e2);
    EXPECT_EQ(mesh.next(e2), e1);
    EXPECT_EQ(mesh.next(e1), e0);
    // Around vertex 0: its face half-edge, then the boundary one leaving it.
    EXPECT_EQ(indices(mesh.halfEdgesAround(VertexId(0))), (std::vector<std::uint32_t>{0, 5}));
    EXPECT_EQ(indices(mesh.faces()), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(indices(mesh.vertices()), (std::vector<std::uint32_t>{2, 1, 0}));  // newest first
}

TEST(CompactMesh, UnusedVertexHasNoHalfEdgesAround) {
    CompactMesh mesh;
    const VertexId v = mesh.addVertex({1, 2, 3});
    EXPECT_TRUE(indices(mesh.halfEdgesAround(v)).empty());
    mesh.computeBounds();
    EXPECT_EQ(mesh.boundsMin, Vector3(1, 2, 3));
}

// Two tetrahedra and two vertices no face uses; the first tetrahedron, one unused vertex and
// nothing else removed from both kernels. Compacting keeps the order of what is left and
// renumbers every link: the same records and links as the pointer mesh after the removal.
TEST(CompactMesh, CompactingKeepsTheOrderAndRenumbersTheLinks) {
    const std::vector<Vector3> pos{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5},
                                   {3, 0, 0}, {4, 0, 0}, {3, 1, 0}, {3, 0, 1}, {6, 6, 6}};
    const std::vector<std::vector<int>> faces{{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2},
                                              {5, 7, 6}, {5, 6, 8}, {6, 7, 8}, {5, 8, 7}};
    Mesh reference;
    test::buildMesh(reference, pos, faces);
    CompactMesh mesh;
    buildCompact(builderInputOf(reference), mesh);

    // In the pointer mesh: the records of input vertices 0..4 and of faces 0..3.
    std::vector<Vertex*> oldVertices;
    for (Vertex* v = reference.vertices; v != nullptr; v = v->listNext) {
        oldVertices.push_back(v);
    }
    std::reverse(oldVertices.begin(), oldVertices.end());  // input order
    std::vector<Face*> oldFaces;
    for (Face* f = reference.faces; f != nullptr; f = f->listNext) {
        oldFaces.push_back(f);
    }
    std::reverse(oldFaces.begin(), oldFaces.end());
    for (int j = 0; j < 4; ++j) {
        HalfEdge* h = oldFaces[static_cast<std::size_t>(j)]->halfEdge;
        for (int k = 0; k < 3; ++k) {
            HalfEdge* following = h->next;
            reference.removeHalfEdge(h);
            delete h;
            h = following;
        }
        reference.removeFace(oldFaces[static_cast<std::size_t>(j)]);
        delete oldFaces[static_cast<std::size_t>(j)];
        mesh.removeFace(FaceId(static_cast<std::uint32_t>(j)));
        for (std::uint32_t e = 0; e < 3; ++e) {
            mesh.removeHalfEdge(HalfEdgeId(static_cast<std::uint32_t>(3 * j) + e));
        }
    }
    for (int i = 0; i < 5; ++i) {
        reference.removeVertex(oldVertices[static_cast<std::size_t>(i)]);
        delete oldVertices[static_cast<std::size_t>(i)];
        mesh.removeVertex(VertexId(static_cast<std::uint32_t>(i)));
    }
    EXPECT_EQ(mesh.faceCount(), 4);
    EXPECT_EQ(indices(mesh.faces()), (std::vector<std::uint32_t>{7, 6, 5, 4}));
    mesh.compact();
    EXPECT_EQ(mesh.vertexCount(), 5);
    EXPECT_EQ(mesh.halfEdgeCount(), 12);
    EXPECT_EQ(linkSignature(mesh), linkSignature(reference));
    EXPECT_EQ(mesh.position(VertexId(4)), Vector3(6, 6, 6));
    mesh.updateGeometry(true);
    reference.updateGeometry();
    EXPECT_EQ(mesh.normal(FaceId(3)), reference.faces->normal);
    EXPECT_EQ(mesh.positionSum, reference.positionSum);
}

// Dropping the oldest vertices and faces while other records are marked removed is the
// same as marking those too and compacting.
TEST(CompactMesh, DroppingTheOldestRecordsWithOthersRemovedCompactsAsMarkingThemWould) {
    const std::vector<Vector3> pos{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5},
                                   {3, 0, 0}, {4, 0, 0}, {3, 1, 0}, {3, 0, 1}, {6, 6, 6}};
    const std::vector<std::vector<int>> faces{{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2},
                                              {5, 7, 6}, {5, 6, 8}, {6, 7, 8}, {5, 8, 7}};
    Mesh pointer;
    test::buildMesh(pointer, pos, faces);
    CompactMesh marked;
    CompactMesh dropped;
    buildCompact(builderInputOf(pointer), marked);
    buildCompact(builderInputOf(pointer), dropped);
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

// Random polygon soups over few vertices (repeated, reversed and shared edges, faces of one
// or two corners, vertices named twice), with both twin searches: the same records, links,
// order and flags as the pointer mesh's builder.
TEST(CompactMeshBuilder, BuildsWhatThePointerBuilderBuilds) {
    std::mt19937 random(5);
    for (int round = 0; round < 400; ++round) {
        const int vertices = 3 + static_cast<int>(random() % 12);
        std::vector<Vector3> pos;
        for (int i = 0; i < vertices; ++i) {
            pos.emplace_back(i, i * i % 7, i % 3);
        }
        std::vector<std::vector<int>> faces(1 + random() % 20);
        for (auto& f : faces) {
            f.resize(1 + random() % 5);
            for (int& c : f) {
                c = static_cast<int>(random() % static_cast<unsigned>(vertices));
            }
        }
        for (TwinSearch search : {TwinSearch::Automatic, TwinSearch::EdgeIndex}) {
            Mesh reference;
            const MeshFlags referenceFlags = test::buildMesh(reference, pos, faces, search);
            const test::BuilderInput input = builderInputOf(reference);
            CompactMesh mesh;
            MeshFlags flags = MeshFlags::None;
            ASSERT_TRUE(buildCompactMesh(vertices, input.coords.data(), static_cast<int>(faces.size()),
                                         input.counts.data(), input.indices.data(), OffPlain, mesh, flags, search));
            ASSERT_EQ(toBits(flags), toBits(referenceFlags)) << "round " << round;
            ASSERT_EQ(linkSignature(mesh), linkSignature(reference)) << "round " << round;
        }
    }
}

TEST(CompactMeshBuilder, RefusesWhatThePointerBuilderRefuses) {
    const float coords[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int tri[] = {0, 1, 3};
    const int* faces[] = {tri};
    const int three[] = {3};
    const int none[] = {0};
    CompactMesh mesh;
    MeshFlags flags;
    EXPECT_FALSE(buildCompactMesh(3, coords, 1, three, faces, OffPlain, mesh, flags));  // index 3 of 3
    EXPECT_FALSE(buildCompactMesh(3, coords, 1, none, faces, OffPlain, mesh, flags));   // no corners
    EXPECT_FALSE(buildCompactMesh(-1, coords, 0, three, faces, OffPlain, mesh, flags));
}

// Normals on all cores: a mesh large enough to be split among threads gives, bit for bit,
// the pointer mesh's sequential sums, and the compact mesh's own sequential route agrees.
// Two apexes of valence n over a bumpy ring, the faces in a scrambled order: short fans and
// long ones sum their faces newest first, as the face-by-face pass does.
TEST(CompactMeshGeometry, VertexNormalsOfShortAndLongFansEqualTheSequentialOnes) {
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
        Mesh pointer;
        test::buildMesh(pointer, pos, faces);
        const test::BuilderInput input = builderInputOf(pointer);
        CompactMesh fans;
        CompactMesh faceByFace;
        ASSERT_FALSE(hasFlag(buildCompact(input, fans), MeshFlags::BadBoundary));
        buildCompact(input, faceByFace);
        fans.updateGeometry(true);
        faceByFace.updateGeometry(false);
        for (VertexId v : fans.vertices()) {
            ASSERT_EQ(fans.normal(v), faceByFace.normal(v));
        }
    }
}

TEST(CompactMeshGeometry, ParallelNormalsEqualTheSequentialOnes) {
    Mesh reference;
    test::buildFlatGrid(reference, 200);  // 40,401 vertices, 80,000 faces: several threads each
    for (Vertex* v = reference.vertices; v != nullptr; v = v->listNext) {
        v->position.z = std::sin(v->position.x * 0.37) * std::cos(v->position.y * 0.21);
    }
    reference.updateGeometry();
    const test::BuilderInput input = builderInputOf(reference);
    CompactMesh parallel;
    CompactMesh sequential;
    ASSERT_FALSE(hasFlag(buildCompact(input, parallel), MeshFlags::BadBoundary));
    buildCompact(input, sequential);
    parallel.updateGeometry(true);
    sequential.updateGeometry(false);
    // Positions went through floats on the way in, so compare with a reference rebuilt from them.
    Mesh rebuilt;
    MeshFlags flags;
    ASSERT_TRUE(buildMeshFromPolygons(static_cast<int>(input.coords.size() / 3), input.coords.data(),
                                      static_cast<int>(input.counts.size()), input.counts.data(),
                                      input.indices.data(), OffPlain, rebuilt, flags));
    rebuilt.updateGeometry();
    const Vertex* v = rebuilt.vertices;
    for (VertexId id : parallel.vertices()) {
        ASSERT_EQ(parallel.normal(id), v->normal);
        ASSERT_EQ(sequential.normal(id), v->normal);
        v = v->listNext;
    }
    const Face* f = rebuilt.faces;
    for (FaceId id : parallel.faces()) {
        ASSERT_EQ(parallel.normal(id), f->normal);
        f = f->listNext;
    }
    EXPECT_EQ(parallel.positionSum, rebuilt.positionSum);
    EXPECT_EQ(parallel.boundsMin, rebuilt.boundsMin);
    EXPECT_EQ(parallel.boundsMax, rebuilt.boundsMax);
    EXPECT_EQ(parallel.triangleCount(), rebuilt.triangleCount());
}

}  // namespace
}  // namespace tessary
