// The kernel's edge collapse and its manifold check, on small fixtures, with the invariant
// checker after every collapse (before compacting, when the removed records are only marked,
// and after).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/mesh_validation.h"
#include "support/test_support.h"

namespace tessary {
namespace {

struct Fixture {
    std::vector<Vector3> positions;
    std::vector<std::vector<int>> faces;
};

// A hexagon around vertex 0, rim 1 .. 6 counter-clockwise: spokes are interior edges, the
// rim is the boundary.
Fixture hexagonDisc() {
    Fixture f{{{0, 0, 0}}, {}};
    for (int i = 0; i < 6; ++i) {
        f.positions.emplace_back(std::cos(i * M_PI / 3), std::sin(i * M_PI / 3), 0.0);
        f.faces.push_back({0, 1 + i, 1 + (i + 1) % 6});
    }
    return f;
}

// Poles 0 and 1 over the equator 2, 3, 4: two equator vertices share the third one as well
// as the poles.
Fixture triangularBipyramid() {
    return {{{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-0.5, 0.87, 0}, {-0.5, -0.87, 0}},
            {{0, 2, 3}, {0, 3, 4}, {0, 4, 2}, {1, 3, 2}, {1, 4, 3}, {1, 2, 4}}};
}

// The half-edge from `from` to `to` on the side of a real face, or on the side of the hole.
HalfEdgeId halfEdgeBetween(const Mesh& mesh, int from, int to, bool onHole) {
    for (HalfEdgeId h : mesh.halfEdgesAround(VertexId(static_cast<std::uint32_t>(from)))) {
        if (mesh.target(h) == VertexId(static_cast<std::uint32_t>(to)) && mesh.isBoundary(h) == onHole) {
            return h;
        }
    }
    return {};
}

TEST(MeshCollapse, CollapsesWhereTheSurfaceStaysAManifoldAndRefusesElsewhere) {
    struct Case {
        const char* name;
        Fixture fixture;
        int from, to;
        bool onHole;
        bool allowed;
        int facesRemoved;
    };
    const Case cases[] = {
        {"interior spoke", hexagonDisc(), 0, 1, false, true, 2},
        {"rim edge from its face", hexagonDisc(), 1, 2, false, true, 1},
        {"rim edge from the hole", hexagonDisc(), 2, 1, true, true, 1},
        {"rim vertex into the centre", hexagonDisc(), 3, 0, false, true, 2},
        {"ends share a third neighbour", triangularBipyramid(), 2, 3, false, false, 0},
        {"pole to equator", triangularBipyramid(), 0, 2, false, true, 2},
        {"lone triangle", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}}, 0, 1, false, false, 0},
        {"two faces on the same corners",
         {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}}},
         0,
         1,
         false,
         false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        ASSERT_FALSE(hasFlag(test::buildMesh(mesh, c.fixture.positions, c.fixture.faces), MeshFlags::BadBoundary));
        const HalfEdgeId h = halfEdgeBetween(mesh, c.from, c.to, c.onHole);
        ASSERT_TRUE(h.valid());
        EXPECT_EQ(mesh.canCollapse(h), c.allowed);
        if (!c.allowed) {
            continue;
        }
        const int vertices = mesh.vertexCount();
        const int faces = mesh.faceCount();
        const int edges = mesh.edgeCount();
        const Vector3 kept = mesh.position(VertexId(static_cast<std::uint32_t>(c.from)));
        const Mesh::CollapsedEdge done = mesh.collapse(h);
        EXPECT_EQ(done.survivor.index(), static_cast<std::uint32_t>(c.from));
        EXPECT_EQ(done.removed.index(), static_cast<std::uint32_t>(c.to));
        EXPECT_TRUE(mesh.isRemoved(done.removed));
        EXPECT_EQ(done.facesRemoved, c.facesRemoved);
        EXPECT_EQ(mesh.vertexCount(), vertices - 1);
        EXPECT_EQ(mesh.faceCount(), faces - c.facesRemoved);
        EXPECT_EQ(mesh.edgeCount(), edges - 1 - c.facesRemoved);
        // Each fused pair is one edge now, and the side at the survivor leaves or enters it.
        for (const auto& [keptSide, joined, leaves] : {std::tuple{done.firstKept, done.firstJoined, true},
                                                       std::tuple{done.secondKept, done.secondJoined, false}}) {
            if (!keptSide.valid()) {
                continue;
            }
            EXPECT_EQ(mesh.twin(keptSide), joined);
            EXPECT_EQ(leaves ? mesh.origin(keptSide) : mesh.target(keptSide), done.survivor);
        }
        EXPECT_EQ(done.firstKept.valid(), !c.onHole);
        EXPECT_EQ(done.secondKept.valid(), c.onHole || c.facesRemoved == 2);
        EXPECT_MESH_VALID(mesh);
        for (VertexId w : mesh.vertexRing(done.survivor)) {
            EXPECT_NE(w, done.removed);
        }
        EXPECT_EQ(mesh.position(done.survivor), kept);  // placing the survivor is the caller's
        mesh.compact();
        EXPECT_MESH_VALID(mesh);
    }
}

// Down to the last allowed collapse of a closed mesh, the invariants hold after each.
TEST(MeshCollapse, RepeatedCollapsesKeepAClosedMeshConsistent) {
    Mesh mesh;
    ASSERT_FALSE(hasFlag(test::buildMesh(mesh, triangularBipyramid().positions, triangularBipyramid().faces),
                         MeshFlags::BadBoundary));
    int collapses = 0;
    for (bool found = true; found;) {
        found = false;
        for (HalfEdgeId h : mesh.halfEdges()) {
            if (mesh.canCollapse(h)) {
                mesh.collapse(h);
                ++collapses;
                ASSERT_MESH_VALID(mesh);
                found = true;
                break;
            }
        }
    }
    // The bipyramid loses a pole and becomes a tetrahedron, whose every neighbour is a third
    // corner; it folds into two faces on the same corners, where every edge is refused.
    EXPECT_EQ(collapses, 2);
    EXPECT_EQ(mesh.faceCount(), 2);
    mesh.compact();
    EXPECT_MESH_VALID(mesh);
}

}  // namespace
}  // namespace tessary
