// Worked values of Catmull-Clark and Quad-Split, and of Doo-Sabin, on the mesh.
#include <gtest/gtest.h>

#include "subdivision/subdivider.h"
#include "subdivision/subdivision_test_support.h"

namespace tessary::test {
namespace {

const std::vector<std::vector<int>> kCubeFaces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                  {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

MeshFlags buildCubeOfSideTwo(Mesh& mesh) {
    return buildMesh(
        mesh, {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
        kCubeFaces);
}

TEST(CatmullClarkScheme, CubeOfSideTwo) {
    Mesh mesh;
    buildCubeOfSideTwo(mesh);
    subdivideChecked(mesh, SubdivisionScheme::CatmullClark);
    EXPECT_EQ(mesh.vertexCount(), 26);
    EXPECT_EQ(mesh.faceCount(), 24);
    EXPECT_EQ(mesh.edgeCount(), 48);
    EXPECT_EQ(faceSizeHistogram(mesh), (std::vector<int>{0, 0, 0, 0, 24}));
    for (const Vector3& facePoint : std::vector<Vector3>{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}) {
        EXPECT_TRUE(hasVertexNear(mesh, facePoint)) << describePoint(facePoint);
    }
    // The edge (1,1,1)-(1,1,-1) between the faces x = 1 and y = 1.
    EXPECT_TRUE(hasVertexNear(mesh, {0.75, 0.75, 0}));
    // The corner (1,1,1): three neighbours, three faces, (n - 2)/n v + 1/n (avgN + avgF).
    EXPECT_TRUE(hasVertexNear(mesh, {5.0 / 9.0, 5.0 / 9.0, 5.0 / 9.0}, 1e-15));
    EXPECT_FALSE(hasVertexNear(mesh, {1, 1, 1}, 1e-9));
}

// A general quad (a parallelogram would send every corner to the centre): face point at the
// centre c; edges 3/8 of each end plus 1/4 of c; a corner has two neighbours and one face,
// so it goes to the mean of its neighbours' average and c.
TEST(CatmullClarkScheme, SingleQuadUsesTheBoundaryRules) {
    Mesh mesh;
    buildMesh(mesh, {{0, 0, 0}, {2, 0, 0}, {3, 2, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    subdivideChecked(mesh, SubdivisionScheme::CatmullClark);
    const Vector3 c(1.25, 0.75, 0);
    const std::vector<Vector3> corners = {{0, 0, 0}, {2, 0, 0}, {3, 2, 0}, {0, 1, 0}};
    std::vector<Vector3> expected = {c};
    for (int k = 0; k < 4; ++k) {
        const Vector3& a = corners[k];
        const Vector3& b = corners[(k + 1) % 4];
        const Vector3& before = corners[(k + 3) % 4];
        expected.push_back((a + b) * 0.375 + c * 0.25);
        expected.push_back(((b + before) * 0.5 + c) * 0.5);
    }
    EXPECT_EQ(mesh.vertexCount(), 9);
    for (const Vector3& p : expected) {
        EXPECT_TRUE(hasVertexNear(mesh, p, 1e-15)) << describePoint(p);
    }
}

TEST(QuadSplitScheme, SingleTriangle) {
    Mesh mesh;
    buildMesh(mesh, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, {{0, 1, 2}});
    subdivideChecked(mesh, SubdivisionScheme::QuadSplit);
    EXPECT_EQ(mesh.faceCount(), 3);
    EXPECT_EQ(faceSizeHistogram(mesh), (std::vector<int>{0, 0, 0, 0, 3}));
    EXPECT_EQ(mesh.halfEdgeCount(), 2 * 9);
    for (const Vector3& p :
         std::vector<Vector3>{{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {1.5, 0, 0}, {1.5, 1.5, 0}, {0, 1.5, 0}, {1, 1, 0}}) {
        EXPECT_TRUE(hasVertexNear(mesh, p, 1e-15)) << describePoint(p);
    }
}

// A face of n corners gives n quads; the old vertices stay under Quad-Split, and the face
// vertex of the pentagon is its corner average.
TEST(QuadSplitScheme, MixedFaceSizes) {
    Mesh mesh;
    buildMesh(mesh, {{0, 0, 0}, {2, 0, 0}, {3, 2, 0}, {1, 3, 0}, {-1, 2, 0}, {1, -2, 0}}, {{0, 1, 2, 3, 4}, {1, 0, 5}});
    subdivideChecked(mesh, SubdivisionScheme::QuadSplit);
    EXPECT_EQ(mesh.faceCount(), 8);
    EXPECT_TRUE(hasVertexNear(mesh, {1, 1.4, 0}, 1e-15));
    EXPECT_TRUE(hasVertexNear(mesh, {1, -2, 0}, 0.0));
}

// --- Doo-Sabin -------------------------------------------------------------------------

TEST(DooSabinScheme, WeightsUseTheTruncatedAngle) {
    struct Case {
        int n;
        std::vector<double> weights;  // of corner 0
    };
    for (const Case& c :
         {Case{4, {0.5625, 0.1875058, 0.0625000, 0.1874826}}, Case{3, {0.6666667, 0.1666756, 0.1666488}}}) {
        double sum = 0.0;
        for (int k = 0; k < c.n; ++k) {
            const double w = Subdivider::dooSabinWeight(0, k, c.n);
            EXPECT_NEAR(w, c.weights[k], 1e-7) << c.n << " " << k;
            sum += w;
        }
        EXPECT_LT(sum, 1.0) << c.n;
    }
    EXPECT_NEAR(Subdivider::dooSabinWeight(0, 0, 4) + Subdivider::dooSabinWeight(0, 1, 4) +
                    Subdivider::dooSabinWeight(0, 2, 4) + Subdivider::dooSabinWeight(0, 3, 4),
                0.9999884, 1e-7);
}

TEST(DooSabinScheme, Cube) {
    Mesh mesh;
    buildUnitCube(mesh);
    subdivideChecked(mesh, SubdivisionScheme::DooSabin);
    EXPECT_EQ(mesh.vertexCount(), 24);
    EXPECT_EQ(mesh.faceCount(), 26);
    EXPECT_EQ(mesh.edgeCount(), 48);
    EXPECT_EQ(faceSizeHistogram(mesh), (std::vector<int>{0, 0, 0, 8, 18}));
    // The corner (0,0,0) of the bottom face: 0.5625 of itself, about 0.1875 of (1,0,0) and
    // (0,1,0), about 0.0625 of (1,1,0): near (0.25, 0.25, 0).
    EXPECT_TRUE(hasVertexNear(mesh, {0.25, 0.25, 0}, 1e-4));
    EXPECT_FALSE(hasVertexNear(mesh, {0, 0, 0}, 1e-3));
}

TEST(DooSabinScheme, Tetrahedron) {
    Mesh mesh;
    buildTetrahedron(mesh);
    subdivideChecked(mesh, SubdivisionScheme::DooSabin);
    EXPECT_EQ(mesh.vertexCount(), 12);
    EXPECT_EQ(mesh.faceCount(), 14);
    EXPECT_EQ(faceSizeHistogram(mesh), (std::vector<int>{0, 0, 0, 8, 6}));
}

TEST(DooSabinScheme, TwoStepsOnTheMixedResult) {
    Mesh mesh;
    buildUnitCube(mesh);
    subdivideChecked(mesh, SubdivisionScheme::DooSabin);
    subdivideChecked(mesh, SubdivisionScheme::DooSabin);
    // 24 V, 48 E, 26 F before the second step.
    EXPECT_EQ(mesh.vertexCount(), 96);
    EXPECT_EQ(mesh.faceCount(), 26 + 48 + 24);
}

// Faces of many corners take their corner points from sums over the face rather than term
// by term; both must give the weighted sums of the design, on either side of the switch.
TEST(DooSabinScheme, LargeFacesGiveTheWeightedCornerSums) {
    for (int n : {128, 129, 700}) {
        SCOPED_TRACE(n);
        std::vector<Vector3> pos;
        std::vector<int> front;
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * M_PI * i / n;
            pos.emplace_back(std::cos(a) * (1.0 + 0.3 * std::sin(3.0 * a)), std::sin(a), 0.2 * std::cos(2.0 * a));
            front.push_back(i);
        }
        Mesh mesh;
        buildMesh(mesh, pos, {front, std::vector<int>(front.rbegin(), front.rend())});
        std::vector<Vector3> expected;
        for (const FaceId f : mesh.faces()) {
            std::vector<Vector3> corners;
            for (const HalfEdgeId h : mesh.faceLoop(f)) {
                corners.push_back(mesh.position(mesh.origin(h)));
            }
            for (int j = 0; j < n; ++j) {
                Vector3 p;
                for (int k = 0; k < n; ++k) {
                    p = p + corners[static_cast<std::size_t>(k)] * Subdivider::dooSabinWeight(j, k, n);
                }
                expected.push_back(p);
            }
        }
        subdivideChecked(mesh, SubdivisionScheme::DooSabin);
        ASSERT_EQ(mesh.vertexCount(), 2 * n);
        for (const Vector3& p : expected) {
            EXPECT_TRUE(hasVertexNear(mesh, p, 1e-13)) << describePoint(p);
        }
    }
}

// Two faces back to back: every vertex has two edges, so its face has two sides, and two
// edges join the same pair of vertices. A valid mesh, on which the other schemes still run.
TEST(DooSabinScheme, ValenceTwoVerticesGiveTwoSidedFaces) {
    Mesh mesh;
    buildMesh(mesh, {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}}, {{0, 1, 2}, {0, 2, 1}});
    subdivideChecked(mesh, SubdivisionScheme::DooSabin);
    EXPECT_EQ(faceSizeHistogram(mesh), (std::vector<int>{0, 0, 3, 2, 3}));
    subdivideChecked(mesh, SubdivisionScheme::CatmullClark);
}

}  // namespace
}  // namespace tessary::test
