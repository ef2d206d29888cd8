// Worked values of the triangle schemes on the mesh: 4-Split, Loop, Butterfly, 9-Split, PN-Split.
#include <gtest/gtest.h>

#include <cmath>

#include "subdivision/subdivider.h"
#include "subdivision/subdivision_test_support.h"

namespace tessary::test {
namespace {

// Every expected position is present and nothing else is.
void expectPositions(const Mesh& mesh, const std::vector<Vector3>& expected, double tolerance) {
    EXPECT_EQ(mesh.vertexCount(), static_cast<int>(expected.size()));
    for (const Vector3& p : expected) {
        EXPECT_TRUE(hasVertexNear(mesh, p, tolerance)) << "no vertex at " << describePoint(p);
    }
}

const std::vector<Vector3> kTetra = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

TEST(LoopScheme, TetrahedronWeights) {
    Mesh mesh;
    buildTetrahedron(mesh);
    subdivideChecked(mesh, SubdivisionScheme::Loop);
    // n = 3: beta = 3/16, each vertex keeps 7/16 of itself; each edge point is 3/8 of its
    // ends and 1/8 of the two opposite vertices.
    std::vector<Vector3> expected;
    const Vector3 all = kTetra[0] + kTetra[1] + kTetra[2] + kTetra[3];
    for (const Vector3& v : kTetra) {
        expected.push_back(v * (7.0 / 16.0) + (all - v) * (3.0 / 16.0));
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) {
            const Vector3 ends = kTetra[i] + kTetra[j];
            expected.push_back(ends * 0.375 + (all - ends) * 0.125);
        }
    }
    expectPositions(mesh, expected, 1e-15);
}

TEST(LoopScheme, SingleTriangleUsesTheBoundaryRules) {
    Mesh mesh;
    buildSingleTriangle(mesh);
    subdivideChecked(mesh, SubdivisionScheme::Loop);
    // Corners: two neighbours, beta = 3/16, so 10/16 of itself. Edges: 7/16 of each end plus
    // 1/8 of the opposite corner (not the midpoint).
    expectPositions(mesh,
                    {{0.1875, 0.1875, 0},
                     {0.625, 0.1875, 0},
                     {0.1875, 0.625, 0},
                     {0.4375, 0.125, 0},
                     {0.4375, 0.4375, 0},
                     {0.125, 0.4375, 0}},
                    1e-15);
}

// beta for valences above three, from the truncated constant 6.283185 (n = 6 gives 1/16 only
// to about 2e-9).
TEST(LoopScheme, ValenceWeightsOfAnInteriorVertex) {
    struct Case {
        int n;
        double beta;
    };
    for (const Case c : {Case{4, 0.12109375}, Case{5, 0.08409}, Case{6, 0.0625}, Case{8, 0.04007}}) {
        // A closed bipyramid: apex above and below a ring of n vertices; the apex has n
        // neighbours, all at height 0, and moves to (1 - n beta) of its height.
        std::vector<Vector3> pos = {{0, 0, 1}, {0, 0, -1}};
        std::vector<std::vector<int>> faces;
        for (int i = 0; i < c.n; ++i) {
            const double a = 2.0 * 3.14159265358979 * i / c.n;
            pos.emplace_back(std::cos(a), std::sin(a), 0.0);
        }
        for (int i = 0; i < c.n; ++i) {
            const int r0 = 2 + i;
            const int r1 = 2 + (i + 1) % c.n;
            faces.push_back({0, r0, r1});
            faces.push_back({1, r1, r0});
        }
        Mesh mesh;
        buildMesh(mesh, pos, faces);
        const VertexId apex(0);  // the oldest vertex is (0, 0, 1)
        subdivideChecked(mesh, SubdivisionScheme::Loop);
        const double beta = (1.0 - mesh.position(apex).z) / c.n;
        EXPECT_NEAR(beta, c.beta, c.n == 6 ? 5e-9 : 1e-5) << c.n;
    }
}

// With integer corners every butterfly stencil of a tetrahedron collapses to the midpoint
// exactly (the wings are the opposite vertices, twice each), so the two results are equal
// record by record.
TEST(ButterflyScheme, TetrahedronEqualsFourSplit) {
    Mesh butterfly;
    Mesh fourSplit;
    buildMesh(butterfly, {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}}, {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}});
    buildMesh(fourSplit, {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}}, {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}});
    subdivideChecked(butterfly, SubdivisionScheme::Butterfly);
    subdivideChecked(fourSplit, SubdivisionScheme::FourSplit);
    EXPECT_EQ(positions(butterfly), positions(fourSplit));
}

// On the icosahedron the stencil differs from the midpoint: 1/2 of the ends, 1/8 of the
// opposite vertices, -1/16 of the wings, worked out here for one edge by hand.
TEST(ButterflyScheme, EightPointStencil) {
    Mesh mesh;
    // An octahedron: every edge has two opposite vertices and four distinct wings.
    buildMesh(mesh, {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
              {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}});
    subdivideChecked(mesh, SubdivisionScheme::Butterfly);
    // Edge (1,0,0)-(0,1,0): opposite (0,0,1) and (0,0,-1) cancel; the wings (-1,0,0) twice
    // and (0,-1,0) twice. 1/2 (1,1,0) - 1/16 (-2,-2,0) = (0.625, 0.625, 0).
    EXPECT_TRUE(hasVertexNear(mesh, {0.625, 0.625, 0}, 1e-15));
    // Old vertices do not move.
    for (const Vector3& v : std::vector<Vector3>{{1, 0, 0}, {0, 0, -1}}) {
        EXPECT_TRUE(hasVertexNear(mesh, v, 0.0)) << describePoint(v);
    }
}

TEST(FourSplitScheme, SingleTriangle) {
    Mesh mesh;
    buildSingleTriangle(mesh);
    subdivideChecked(mesh, SubdivisionScheme::FourSplit);
    EXPECT_EQ(mesh.halfEdgeCount(), 18);
    expectPositions(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0.5, 0}}, 0.0);
}

// Whichever face comes first makes the shared edge's vertex; the second takes it over, so
// there is one new vertex on the shared edge and the two halves are paired across it.
TEST(FourSplitScheme, SharedEdgeGetsOneVertex) {
    Mesh mesh;
    buildMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    subdivideChecked(mesh, SubdivisionScheme::FourSplit);
    int onDiagonal = 0;
    for (const VertexId v : mesh.vertices()) {
        onDiagonal += mesh.position(v) == Vector3(0.5, 0.5, 0) ? 1 : 0;
    }
    EXPECT_EQ(onDiagonal, 1);
    // The first face in the list (the newest, the second read) made it: it is the first
    // new vertex, so the oldest record after the four old vertices.
    std::vector<Vector3> pos = positions(mesh);
    EXPECT_EQ(pos[pos.size() - 5], Vector3(0.5, 0.5, 0));
}

TEST(NineSplitScheme, SingleTriangle) {
    Mesh mesh;
    buildMesh(mesh, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, {{0, 1, 2}});
    subdivideChecked(mesh, SubdivisionScheme::NineSplit);
    EXPECT_EQ(mesh.faceCount(), 9);
    EXPECT_EQ(mesh.edgeCount(), 18);
    expectPositions(
        mesh,
        {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}, {1, 1, 0}},
        1e-15);
    // The hole's loop visits the six edge points between the corners, against the face.
    HalfEdgeId start;
    for (const HalfEdgeId h : mesh.halfEdges()) {
        if (Mesh::isOutside(mesh.face(h))) {
            start = h;
            break;
        }
    }
    ASSERT_TRUE(start.valid());
    // Each boundary piece is a third of its old edge: 1 along the legs, sqrt 2 along the
    // hypotenuse.
    int steps = 0;
    HalfEdgeId h = start;
    do {
        EXPECT_TRUE(Mesh::isOutside(mesh.face(h)));
        const double length = (mesh.position(mesh.origin(mesh.twin(h))) - mesh.position(mesh.origin(h))).length();
        EXPECT_TRUE(std::fabs(length - 1.0) < 1e-12 || std::fabs(length - std::sqrt(2.0)) < 1e-12) << length;
        h = mesh.next(h);
        ++steps;
    } while (h != start && steps < 20);
    EXPECT_EQ(steps, 9);
}

// With every vertex normal perpendicular to the edges, PN's control points are the flat
// thirds points and centroids, so the two schemes agree up to rounding, record by record.
TEST(PnSplitScheme, FlatMeshMatchesNineSplit) {
    Mesh pn;
    Mesh nine;
    buildFlatGrid(pn, 2);
    buildFlatGrid(nine, 2);
    subdivideChecked(pn, SubdivisionScheme::PnSplit);
    subdivideChecked(nine, SubdivisionScheme::NineSplit);
    const std::vector<Vector3> a = positions(pn);
    const std::vector<Vector3> b = positions(nine);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_POINT_NEAR(a[i], b[i], 1e-14);
    }
}

// A regular tetrahedron: every edge's far end lies below the corner's tangent plane, so
// each PN point lies outward of its thirds point, and the inner vertex outward of the
// centroid. One edge point by hand: a = (1,1,1), b = (1,-1,-1), Na = (1,1,1)/sqrt 3,
// w = -4/sqrt 3, point = (2a + b - w Na)/3 = (13/9, 7/9, 7/9).
TEST(PnSplitScheme, RegularTetrahedronBulgesOutward) {
    const std::vector<Vector3> corners = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    const std::vector<std::vector<int>> faces = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
    Mesh pn;
    Mesh nine;
    buildMesh(pn, corners, faces);
    buildMesh(nine, corners, faces);
    subdivideChecked(pn, SubdivisionScheme::PnSplit);
    subdivideChecked(nine, SubdivisionScheme::NineSplit);
    EXPECT_TRUE(hasVertexNear(pn, {13.0 / 9.0, 7.0 / 9.0, 7.0 / 9.0}, 1e-12));
    const std::vector<Vector3> a = positions(pn);
    const std::vector<Vector3> b = positions(nine);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i + 4 < a.size(); ++i) {
        EXPECT_GT(a[i].length(), b[i].length() + 1e-3) << i;
    }
    for (std::size_t i = a.size() - 4; i < a.size(); ++i) {
        EXPECT_EQ(a[i], b[i]);
    }
}

}  // namespace
}  // namespace tessary::test
