// The repair steps on small polygon sets whose answer is known, each result built into a
// mesh and checked by the builder (regular, closed) and the invariant checker.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mesh/mesh_builder.h"
#include "support/test_support.h"
#include "tools/repair_cleanup.h"
#include "tools/repair_holes.h"
#include "tools/repair_orient.h"
#include "tools/repair_regular.h"
#include "tools_test_support.h"

namespace tessary {
namespace {

using test::polygons;

std::vector<std::vector<int>> facesOf(const RepairPolygons& p) {
    std::vector<std::vector<int>> faces;
    for (std::size_t f = 0; f < p.faceCount(); ++f) {
        faces.emplace_back(p.face(f).begin(), p.face(f).end());
    }
    return faces;
}

MeshFlags build(const RepairPolygons& p, Mesh& mesh) {
    MeshFlags flags = MeshFlags::None;
    buildMeshFromRepair(p, mesh, flags, noProgress());
    return flags;
}

bool regular(const RepairPolygons& p) {
    Mesh mesh;
    const MeshFlags flags = build(p, mesh);
    return !hasFlag(flags, MeshFlags::BadBoundary) && checkMeshInvariants(mesh).empty();
}

bool closedRegular(const RepairPolygons& p) {
    Mesh mesh;
    const MeshFlags flags = build(p, mesh);
    return regular(p) && hasFlag(flags, MeshFlags::Closed);
}

// Six times the enclosed volume, summed over the faces' fans.
double volume6(const RepairPolygons& p) {
    double v = 0.0;
    for (std::size_t f = 0; f < p.faceCount(); ++f) {
        const auto c = p.face(f);
        const auto at = [&](std::size_t k) { return p.positions[static_cast<std::size_t>(c[k])]; };
        for (std::size_t k = 1; k + 1 < c.size(); ++k) {
            v += at(0).dot(at(k).cross(at(k + 1)));
        }
    }
    return v;
}

const std::vector<Vector3> kCubeCorners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                           {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Outward quads.
const std::vector<std::vector<int>> kCubeQuads = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                  {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

std::vector<std::vector<int>> cubeTriangles() {
    std::vector<std::vector<int>> t;
    for (const auto& q : kCubeQuads) {
        t.push_back({q[0], q[1], q[2]});
        t.push_back({q[0], q[2], q[3]});
    }
    return t;
}

// The cube as an STL stores it: every triangle with three corners of its own.
RepairPolygons stlCube() {
    RepairPolygons p;
    for (const auto& t : cubeTriangles()) {
        std::vector<int> corners;
        for (const int c : t) {
            corners.push_back(static_cast<int>(p.positions.size()));
            p.positions.push_back(kCubeCorners[static_cast<std::size_t>(c)]);
        }
        p.addFace(corners);
    }
    return p;
}

TEST(Weld, DuplicatedCornersOfAnStlCubeBecomeTheClosedCube) {
    RepairPolygons p = stlCube();
    ASSERT_FALSE(regular(p) && closedRegular(p));
    const WeldResult r = weldVertices(p, 0.0, noProgress());
    EXPECT_EQ(r.mergedVertices, 28U);
    EXPECT_EQ(r.droppedFaces, 0U);
    ASSERT_EQ(p.vertexCount(), 8U);
    EXPECT_EQ(p.faceCount(), 12U);
    EXPECT_TRUE(closedRegular(p));
    // Vertices in order of first appearance: the first triangle's corners 0, 3, 2.
    EXPECT_EQ(p.positions[1], kCubeCorners[3]);
    EXPECT_GT(volume6(p), 0.0);
}

TEST(Weld, ToleranceMergesIntoTheFirstKeptVertexWithoutChaining) {
    struct Case {
        const char* name;
        double tolerance;
        std::size_t vertices;
        std::vector<std::vector<int>> faces;
    };
    // 0 at x=0, 1 at x=0.6, 2 at x=1.2, 3 far away; -0 equals +0 at tolerance 0.
    const std::vector<Vector3> at = {{0, 0, 0}, {0.6, 0, 0}, {1.2, 0, 0}, {0, 5, 0}, {-0.0, 0, 0}};
    const Case cases[] = {
        {"equal positions only", 0.0, 4, {{0, 1, 3}, {1, 2, 3}, {0, 3}}},
        // 1 merges into 0; 2 lies 1.2 from 0, and 1 is not kept, so 2 stays.
        {"within one", 1.0, 3, {{0, 1, 2}}},
        {"within 0.5", 0.5, 4, {{0, 1, 3}, {1, 2, 3}, {0, 3}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RepairPolygons p = polygons(at, {{0, 1, 3}, {1, 2, 3}, {4, 3, 0}});
        weldVertices(p, k.tolerance, noProgress());
        EXPECT_EQ(p.vertexCount(), k.vertices);
        if (k.tolerance == 1.0) {
            // The first face collapsed (0 1 3 -> 0 0 3) and went; the second names 0 now.
            EXPECT_EQ(facesOf(p), (std::vector<std::vector<int>>{{0, 1, 2}}));
            EXPECT_EQ(p.positions[1], Vector3(1.2, 0, 0));
        }
    }
}

TEST(Weld, NeighboursAcrossAGridCellBorderMerge) {
    // Pairs that straddle a multiple of the cell size, on each axis and on either sign.
    const std::vector<std::pair<Vector3, Vector3>> pairs = {{{1.9, 0, 0}, {2.1, 0, 0}},
                                                            {{0, -0.1, 0}, {0, 0.1, 0}},
                                                            {{0, 0, -2.05}, {0, 0, -1.95}},
                                                            {{0.99, 0.99, 0.99}, {1.01, 1.01, 1.01}}};
    for (const auto& [a, b] : pairs) {
        RepairPolygons p = polygons({a, {5, 5, 5}, {5, 6, 5}, b}, {{0, 1, 2}, {3, 2, 1}});
        weldVertices(p, 0.5, noProgress());
        EXPECT_EQ(p.vertexCount(), 3U) << b.x << " " << b.y << " " << b.z;
        EXPECT_EQ(p.positions[0], a);
    }
}

TEST(Weld, AQuadThatLosesACornerStaysAsATriangle) {
    RepairPolygons p = polygons({{0, 0, 0}, {1, 0, 0}, {1, 1e-9, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    weldVertices(p, 1e-6, noProgress());
    EXPECT_EQ(facesOf(p), (std::vector<std::vector<int>>{{0, 1, 2}}));
    EXPECT_EQ(p.vertexCount(), 3U);
}

TEST(RemoveUnreferenced, DropsUnusedVerticesKeepingTheOrder) {
    RepairPolygons p = polygons({{0, 0, 0}, {9, 9, 9}, {1, 0, 0}, {0, 1, 0}, {8, 8, 8}}, {{0, 2, 3}});
    EXPECT_EQ(removeUnreferencedVertices(p), 2U);
    EXPECT_EQ(p.positions, (std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(facesOf(p), (std::vector<std::vector<int>>{{0, 1, 2}}));
}

TEST(RemoveDegenerate, DropsRepeatedCornersAndZeroAreaFaces) {
    struct Case {
        const char* name;
        std::vector<int> face;
        bool degenerate;
    };
    // 0..2 a real triangle, 3 on the line through 0 and 1.
    const std::vector<Vector3> at = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {0.25, 0.1, 0}};
    const Case cases[] = {
        {"triangle", {0, 1, 2}, false},
        {"repeated corner", {0, 1, 0}, true},
        {"repeated apart", {0, 1, 2, 1}, true},
        {"collinear", {0, 1, 3}, true},
        {"two corners", {0, 1}, true},
        {"thin but not flat", {0, 1, 4}, false},
        {"non-convex quad", {0, 1, 4, 2}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const RepairPolygons p = polygons(at, {k.face});
        EXPECT_EQ(isDegenerateFace(p, 0), k.degenerate);
    }
    RepairPolygons p = polygons(at, {{0, 1, 3}, {0, 1, 2}, {3, 3, 1}});
    EXPECT_EQ(removeDegenerateFaces(p, noProgress()), 2U);
    // Vertex 3 was used only by the dropped faces; 4 was never used and stays.
    EXPECT_EQ(p.vertexCount(), 4U);
    EXPECT_EQ(facesOf(p), (std::vector<std::vector<int>>{{0, 1, 2}}));
}

TEST(RemoveSmallComponents, DropsPiecesBelowTheFaceCount) {
    // The cube (6 faces), a 2-face speck and a lone triangle; the speck's faces share an edge.
    RepairPolygons p = polygons(kCubeCorners, kCubeQuads);
    const int s = static_cast<int>(p.vertexCount());
    for (const Vector3& v :
         std::vector<Vector3>{{5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}, {9, 9, 9}, {9, 8, 9}, {8, 9, 9}}) {
        p.positions.push_back(v);
    }
    p.addFace(std::vector<int>{s, s + 1, s + 2});
    p.addFace(std::vector<int>{s, s + 2, s + 3});
    p.addFace(std::vector<int>{s + 4, s + 5, s + 6});
    const struct {
        std::size_t minFaces;
        std::size_t dropped;
    } cases[] = {{1, 0}, {2, 1}, {3, 3}, {6, 3}, {7, 9}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.minFaces);
        RepairPolygons q = p;
        EXPECT_EQ(removeSmallComponents(q, k.minFaces, noProgress()), k.dropped);
        EXPECT_EQ(q.faceCount(), 9U - k.dropped);
        if (k.minFaces == 3) {
            EXPECT_EQ(q.vertexCount(), 8U);
            EXPECT_TRUE(closedRegular(q));
        }
    }
}

TEST(Orient, FlippedFacesOfACubeTurnBackOutward) {
    struct Case {
        const char* name;
        std::vector<std::size_t> flipped;
    };
    const Case cases[] = {
        {"three faces", {1, 3, 5}},
        {"the first face", {0}},
        {"all faces", {0, 1, 2, 3, 4, 5}},
        {"none", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RepairPolygons p = polygons(kCubeCorners, kCubeQuads);
        for (const std::size_t f : k.flipped) {
            reverseFace(p, f);
        }
        const OrientResult r = orientFaces(p, noProgress());
        EXPECT_EQ(facesOf(p), kCubeQuads);
        EXPECT_EQ(r.flippedFaces, k.flipped.size());
        EXPECT_TRUE(r.conflicts.empty());
        EXPECT_TRUE(closedRegular(p));
    }
}

TEST(Orient, AnOpenPieceFollowsItsFirstFaceAndANonManifoldEdgeSplitsTheWalk) {
    // Two squares of a strip, the second one turned; and a third triangle on edge 0-1 that
    // makes it an edge of three faces.
    RepairPolygons strip =
        polygons({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}}, {{0, 1, 4, 3}, {1, 4, 5, 2}});
    orientFaces(strip, noProgress());
    EXPECT_EQ(facesOf(strip), (std::vector<std::vector<int>>{{0, 1, 4, 3}, {1, 2, 5, 4}}));

    RepairPolygons fin =
        polygons({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}}, {{0, 1, 2}, {0, 1, 3}, {0, 1, 4}});
    const OrientResult r = orientFaces(fin, noProgress());
    EXPECT_EQ(r.flippedFaces, 0U);
    EXPECT_TRUE(r.conflicts.empty());
}

TEST(Orient, AMoebiusBandReportsTheSideThatCannotAgree) {
    // Four quads around a loop with a half twist: 0-1 on one end meets 5-4 on the other.
    RepairPolygons band = polygons({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                                   {{0, 2, 3, 1}, {2, 4, 5, 3}, {4, 1, 0, 5}});
    const OrientResult r = orientFaces(band, noProgress());
    ASSERT_EQ(r.conflicts.size(), 1U);
    RepairPolygons cut = band;
    cutSides(cut, r.conflicts);
    splitNonManifoldVertices(cut);
    EXPECT_TRUE(regular(cut));
}

TEST(FillHoles, ACubeWithAHoleClosesWithTrianglesOrOnePolygon) {
    // Triangles: the top quad's two triangles gone leave a four-edge hole.
    std::vector<std::vector<int>> triangles = cubeTriangles();
    triangles.erase(triangles.begin() + 2, triangles.begin() + 4);
    RepairPolygons t = polygons(kCubeCorners, triangles);
    ASSERT_EQ(boundaryLoops(t).size(), 1U);
    EXPECT_EQ(boundaryLoops(t)[0].size(), 4U);
    const FillHolesResult filled = fillHoles(t, 4, HoleFill::Triangles, noProgress());
    EXPECT_EQ(filled.filledHoles, 1U);
    EXPECT_EQ(filled.addedFaces, 2U);
    EXPECT_TRUE(t.allTriangles());
    EXPECT_TRUE(closedRegular(t));
    EXPECT_NEAR(volume6(t), 6.0, 1e-12);

    // Quads: the missing face comes back as one quad running the other way from its neighbours.
    std::vector<std::vector<int>> quads = kCubeQuads;
    quads.erase(quads.begin() + 1);
    RepairPolygons q = polygons(kCubeCorners, quads);
    fillHoles(q, 4, HoleFill::Polygon, noProgress());
    ASSERT_EQ(q.faceCount(), 6U);
    EXPECT_EQ(q.cornerCount(5), 4U);
    EXPECT_TRUE(closedRegular(q));
    EXPECT_NEAR(volume6(q), 6.0, 1e-12);

    // A hole longer than the limit stays open.
    RepairPolygons open = polygons(kCubeCorners, quads);
    const FillHolesResult none = fillHoles(open, 3, HoleFill::Polygon, noProgress());
    EXPECT_EQ(none.filledHoles, 0U);
    EXPECT_EQ(none.leftOpen, 1U);
    EXPECT_EQ(open.faceCount(), 5U);
}

TEST(FillHoles, ABoundaryWhereFacesDisagreeStaysOpen) {
    // The second square runs the shared edge 1-4 the same way as the first: its boundary
    // meets the first one's head to head at 1 and tail to tail at 4.
    RepairPolygons strip =
        polygons({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}}, {{0, 1, 4, 3}, {1, 4, 5, 2}});
    const FillHolesResult r = fillHoles(strip, 100, HoleFill::Polygon, noProgress());
    EXPECT_EQ(r.filledHoles, 0U);
    EXPECT_GE(r.leftOpen, 1U);
    EXPECT_EQ(strip.faceCount(), 2U);
}

TEST(FillHoles, EarClippingCoversANonConvexLoopExactly) {
    // An L of six corners in the plane z = 0, area 3; a fan from the reflex corner's neighbour
    // would cover area outside it.
    const RepairPolygons p = polygons({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, {});
    const std::vector<int> loop = {0, 1, 2, 3, 4, 5};
    std::vector<int> triangles;
    clipEars(p, loop, triangles);
    ASSERT_EQ(triangles.size(), 12U);
    double area = 0.0;
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
        const Vector3 a = p.positions[static_cast<std::size_t>(triangles[t])];
        const Vector3 b = p.positions[static_cast<std::size_t>(triangles[t + 1])];
        const Vector3 c = p.positions[static_cast<std::size_t>(triangles[t + 2])];
        const double z = (b - a).cross(c - a).z;
        EXPECT_GT(z, 0.0) << "triangle " << t / 3 << " turns against the loop";
        area += z / 2.0;
    }
    EXPECT_DOUBLE_EQ(area, 3.0);
}

TEST(MakeRegular, IrregularInputsComeOutRegular) {
    struct Case {
        const char* name;
        RepairPolygons input;
        std::size_t vertices;
        std::size_t faces;
        bool closed = false;
    };
    const Case cases[] = {
        // Two triangles meeting at vertex 0 only: 0 is split into two.
        {"bow-tie vertex", polygons({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}}, {{0, 1, 2}, {0, 3, 4}}),
         6, 2},
        // Edge 0-1 in three faces: the third gets copies of 0 and 1.
        {"edge of three faces",
         polygons({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}}, {{0, 1, 2}, {0, 1, 3}, {0, 1, 4}}), 7, 3},
        // The STL cube, with a degenerate sliver and an unused vertex besides.
        {"stl cube", stlCube(), 8, 12, true},
        // Lifted corners give its twisted quad an area (flat, it would be dropped as degenerate).
        {"moebius band",
         polygons({{0, 0, 0}, {0, 1, 0.5}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2.5, 1, 1}},
                  {{0, 2, 3, 1}, {2, 4, 5, 3}, {4, 1, 0, 5}}),
         8, 3},
        {"a face twice the same way", polygons({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 2}}), 3, 2, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RepairPolygons p = k.input;
        ASSERT_FALSE(k.closed ? closedRegular(p) : regular(p));
        makeRegular(p, noProgress());
        EXPECT_TRUE(k.closed ? closedRegular(p) : regular(p));
        EXPECT_EQ(p.vertexCount(), k.vertices);
        EXPECT_EQ(p.faceCount(), k.faces);
    }
}

TEST(MakeRegular, DropsDegenerateFacesAndUnusedVerticesFirst) {
    RepairPolygons p = stlCube();
    p.positions.push_back({7, 7, 7});
    p.addFace(std::vector<int>{0, 0, 1});
    makeRegular(p, noProgress());
    EXPECT_EQ(p.vertexCount(), 8U);
    EXPECT_EQ(p.faceCount(), 12U);
    EXPECT_TRUE(closedRegular(p));
}

}  // namespace
}  // namespace tessary
