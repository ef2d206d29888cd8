// The step frame shared by all schemes: counts on closed and open meshes, refusals,
// records left behind, vertices no face uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "subdivision/subdivider.h"
#include "subdivision/subdivision_test_support.h"

namespace tessary::test {
namespace {

constexpr SubdivisionScheme kAllSchemes[] = {
    SubdivisionScheme::FourSplit, SubdivisionScheme::NineSplit, SubdivisionScheme::PnSplit,
    SubdivisionScheme::Loop,      SubdivisionScheme::Butterfly, SubdivisionScheme::CatmullClark,
    SubdivisionScheme::DooSabin,  SubdivisionScheme::QuadSplit,
};

bool needsTriangles(SubdivisionScheme s) {
    return s != SubdivisionScheme::CatmullClark && s != SubdivisionScheme::DooSabin &&
           s != SubdivisionScheme::QuadSplit;
}
bool needsClosed(SubdivisionScheme s) {
    return s == SubdivisionScheme::Butterfly || s == SubdivisionScheme::DooSabin;
}

using Build = std::function<MeshFlags(Mesh&)>;

// Two triangles glued back to back: closed, and every vertex has only two neighbours.
MeshFlags buildPillow(Mesh& mesh) {
    return buildMesh(mesh, {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}}, {{0, 1, 2}, {0, 2, 1}});
}

// A pentagon with a triangle and a quad on two of its sides (open, mixed sizes).
MeshFlags buildMixedPolygons(Mesh& mesh) {
    return buildMesh(mesh, {{0, 0, 0}, {2, 0, 0}, {3, 2, 0}, {1, 3, 0}, {-1, 2, 0}, {1, -2, 0}, {4, 0, 0}, {5, 2, 0}},
                     {{0, 1, 2, 3, 4}, {1, 0, 5}, {2, 1, 6, 7}});
}

// Closed, with triangles and quads: a cube whose bottom is split into two triangles.
MeshFlags buildCubeWithSplitFace(Mesh& mesh) {
    return buildMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                     {{0, 3, 2}, {0, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
}

MeshFlags buildTwoTriangles(Mesh& mesh) {
    return buildMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
}

MeshFlags buildIcosahedron(Mesh& mesh) {
    const double t = 1.6180339887498949;
    return buildMesh(mesh,
                     {{-1, t, 0},
                      {1, t, 0},
                      {-1, -t, 0},
                      {1, -t, 0},
                      {0, -1, t},
                      {0, 1, t},
                      {0, -1, -t},
                      {0, 1, -t},
                      {t, 0, -1},
                      {t, 0, 1},
                      {-t, 0, -1},
                      {-t, 0, 1}},
                     {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                      {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                      {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}});
}

struct Fixture {
    const char* name;
    Build build;
    bool triangles;
};

const Fixture kFixtures[] = {
    {"tetrahedron", [](Mesh& m) { return buildTetrahedron(m); }, true},
    {"icosahedron", buildIcosahedron, true},
    {"pillow", buildPillow, true},
    {"single triangle", [](Mesh& m) { return buildSingleTriangle(m); }, true},
    {"two triangles", buildTwoTriangles, true},
    {"flat grid", [](Mesh& m) { return buildFlatGrid(m, 3); }, true},
    {"unit cube", [](Mesh& m) { return buildUnitCube(m); }, false},
    {"cube with a split face", buildCubeWithSplitFace, false},
    {"mixed polygons", buildMixedPolygons, false},
};

// Every scheme the preconditions allow, on every fixture, one and two steps: the counts of
// the formulas and a consistent mesh after each step.
TEST(SubdividerFrame, CountsFollowTheFormulasOnClosedAndOpenMeshes) {
    for (const Fixture& fixture : kFixtures) {
        for (SubdivisionScheme scheme : kAllSchemes) {
            Mesh mesh;
            const MeshFlags flags = fixture.build(mesh);
            ASSERT_FALSE(hasFlag(flags, MeshFlags::BadBoundary)) << fixture.name;
            const bool closed = hasFlag(flags, MeshFlags::Closed);
            if ((needsTriangles(scheme) && !fixture.triangles) || (needsClosed(scheme) && !closed)) {
                continue;
            }
            SCOPED_TRACE(std::string(fixture.name) + ", " + std::string(schemeName(scheme)));
            subdivideChecked(mesh, scheme);
            // A second step of the same scheme works on the result of the first.
            subdivideChecked(mesh, scheme);
        }
    }
}

// Meshes large enough that every pass and every block of a rebuild runs on several threads,
// closed and open, triangles and (after a first step) quads and mixed sizes.
TEST(SubdividerFrame, StepsOnMeshesSharedOutAcrossThreads) {
    auto icosphere = [](Mesh& m) {
        buildIcosahedron(m);
        for (int i = 0; i < 6; ++i) {
            Subdivider().subdivide(m, SubdivisionScheme::FourSplit);
        }
    };
    struct Case {
        const char* name;
        std::function<void(Mesh&)> build;
        std::vector<SubdivisionScheme> schemes;
    };
    const Case cases[] = {
        {"closed triangles", icosphere, {std::begin(kAllSchemes), std::end(kAllSchemes)}},
        {"open triangles",
         [](Mesh& m) { buildFlatGrid(m, 130); },
         {SubdivisionScheme::FourSplit, SubdivisionScheme::Loop, SubdivisionScheme::NineSplit,
          SubdivisionScheme::CatmullClark, SubdivisionScheme::QuadSplit}},
        {"open quads",
         [](Mesh& m) {
             buildFlatGrid(m, 100);
             Subdivider().subdivide(m, SubdivisionScheme::QuadSplit);
         },
         {SubdivisionScheme::CatmullClark, SubdivisionScheme::QuadSplit}},
        {"closed mixed sizes",
         [icosphere](Mesh& m) {
             icosphere(m);
             Subdivider().subdivide(m, SubdivisionScheme::DooSabin);
         },
         {SubdivisionScheme::CatmullClark, SubdivisionScheme::DooSabin}},
    };
    for (const Case& c : cases) {
        for (SubdivisionScheme scheme : c.schemes) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::string(schemeName(scheme)));
            Mesh mesh;
            c.build(mesh);
            subdivideChecked(mesh, scheme);
        }
    }
}

TEST(SubdividerFrame, RefusesAnUnknownSchemeAndLeavesTheMesh) {
    Subdivider subdivider;
    Mesh mesh;
    buildTetrahedron(mesh);
    const std::vector<Vector3> before = positions(mesh);
    for (int scheme : {-1, 8, 1000}) {
        EXPECT_FALSE(Subdivider::supports(static_cast<SubdivisionScheme>(scheme))) << scheme;
        EXPECT_FALSE(subdivider.subdivide(mesh, static_cast<SubdivisionScheme>(scheme))) << scheme;
    }
    EXPECT_EQ(mesh.faceCount(), 4);
    EXPECT_EQ(positions(mesh), before);
    EXPECT_MESH_VALID(mesh);
    for (SubdivisionScheme scheme : kAllSchemes) {
        EXPECT_TRUE(Subdivider::supports(scheme)) << schemeName(scheme);
    }
    EXPECT_TRUE(subdivider.subdivide(mesh, SubdivisionScheme::Loop));
    EXPECT_EQ(mesh.faceCount(), 16);
}

// With no faces there is nothing to rebuild: the vertices stay where they are, except that
// Doo-Sabin deletes every old vertex.
TEST(SubdividerFrame, MeshWithoutFaces) {
    for (SubdivisionScheme scheme : kAllSchemes) {
        Mesh mesh;
        buildMesh(mesh, {{1, 2, 3}, {4, 5, 6}}, {});
        const std::vector<Vector3> before = positions(mesh);
        Subdivider subdivider;
        ASSERT_TRUE(subdivider.subdivide(mesh, scheme));
        EXPECT_MESH_VALID(mesh);
        EXPECT_EQ(mesh.faceCount(), 0);
        if (scheme == SubdivisionScheme::DooSabin) {
            EXPECT_EQ(mesh.vertexCount(), 0);
        } else {
            EXPECT_EQ(positions(mesh), before) << schemeName(scheme);
        }
    }
}

// A vertex that no face uses is left where it is by the schemes that move vertices (and by
// the others), and is deleted by Doo-Sabin with the rest.
TEST(SubdividerFrame, VertexWithoutFacesKeepsItsPosition) {
    for (SubdivisionScheme scheme : kAllSchemes) {
        Mesh mesh;
        buildMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {7, 8, 9}},
                  {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}});
        ASSERT_FALSE(mesh.halfEdge(VertexId(4)).valid());
        Subdivider subdivider;
        ASSERT_TRUE(subdivider.subdivide(mesh, scheme));
        EXPECT_MESH_VALID(mesh);
        const bool kept = hasVertexNear(mesh, {7, 8, 9}, 0.0);
        EXPECT_EQ(kept, scheme != SubdivisionScheme::DooSabin) << schemeName(scheme);
    }
}

// Old half-edges survive as the first piece of their edge and old vertices as records, so
// the oldest records are the old ones, in their old order: the same origins at the same
// places, and every new record after them.
TEST(SubdividerFrame, OldRecordsKeepTheirPlaceAtTheStart) {
    Mesh mesh;
    buildTetrahedron(mesh);
    std::vector<VertexId> oldOrigins;
    for (std::uint32_t i = 0; i < 12; ++i) {
        oldOrigins.push_back(mesh.origin(HalfEdgeId(i)));
    }
    subdivideChecked(mesh, SubdivisionScheme::Loop);
    for (std::uint32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(mesh.origin(HalfEdgeId(i)), oldOrigins[i]) << i;
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(mesh.halfEdge(VertexId(i)).valid());
    }
    EXPECT_EQ(mesh.vertexCount(), 10);
}

// The boundary hand-off: a boundary edge is split at once and the hole's loop goes through
// the new vertex; an interior edge waits for its second face.
TEST(SubdividerFrame, SplitEdgesOnTheBoundaryJoinTheHoleLoop) {
    Mesh mesh;
    buildSingleTriangle(mesh);
    subdivideChecked(mesh, SubdivisionScheme::FourSplit);
    HalfEdgeId start;
    for (const HalfEdgeId h : mesh.halfEdges()) {
        if (Mesh::isOutside(mesh.face(h))) {
            start = h;
            break;
        }
    }
    ASSERT_TRUE(start.valid());
    // Around the hole: corner, midpoint, corner, ... six half-edges, opposite to the face.
    std::vector<Vector3> loop;
    HalfEdgeId h = start;
    do {
        loop.push_back(mesh.position(mesh.origin(h)));
        h = mesh.next(h);
    } while (h != start && loop.size() < 10);
    ASSERT_EQ(loop.size(), 6U);
    const std::vector<Vector3> corners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<Vector3> midpoints = {{0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0.5, 0}};
    const bool startsAtCorner = std::find(corners.begin(), corners.end(), loop[0]) != corners.end();
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const auto& set = ((i % 2 == 0) == startsAtCorner) ? corners : midpoints;
        EXPECT_NE(std::find(set.begin(), set.end(), loop[i]), set.end()) << describePoint(loop[i]);
    }
}

}  // namespace
}  // namespace tessary::test
