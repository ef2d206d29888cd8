// The document commands of the mesh tools: when they run, and what they leave behind.
#include <gtest/gtest.h>

#include "document/tessary_doc.h"
#include "support/test_support.h"
#include "tools/tools_test_support.h"

namespace tessary {
namespace {

// Opens small OFF texts and shared sample meshes in a document, runs decimation, tessellation and
// the vertex tools on them, and checks the refusal or the changed mesh. The fixture gives each
// test its own folder and document, with helpers that load a mesh and check its invariants after a
// command. A refused command must return false and leave the document unmodified. Tests that need
// a fresh document or a fixed random seed build their own CTessaryDoc.
constexpr const char* kTetra = "OFF\n4 4 6\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n3 1 2 3\n3 0 3 2\n";
constexpr const char* kCube =
    "OFF\n8 6 12\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n"
    "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 1 2 6 5\n4 2 3 7 6\n4 3 0 4 7\n";
constexpr const char* kPentagonAndTriangle =
    "OFF\n6 2 0\n0 0 0\n2 0 0\n2 2 0\n1 3 0\n0 2 0\n3 2 0\n5 0 1 2 3 4\n3 2 5 3\n";
// The edge 0-1 is used by three faces: it builds, but is not regular.
constexpr const char* kNonManifold = "OFF\n5 3 0\n0 0 0\n1 0 0\n0 1 0\n0 -1 0\n0 0 1\n3 0 1 2\n3 1 0 3\n3 0 1 4\n";
constexpr const char* kTwoCorners = "OFF\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n2 0 1\n";

class ToolCommands : public ::testing::Test {
protected:
    // Returns void because a fatal gtest assertion leaves the function with a plain return. The
    // document must be unmodified here, or a later IsModified check would prove nothing about the
    // command.
    void open(const char* text) {
        const std::string path = dir_.file("in.off");
        test::writeFile(path, text);
        ASSERT_TRUE(doc_.OnOpenDocument(path)) << doc_.lastError();
        ASSERT_FALSE(doc_.IsModified());
    }
    void openShared(const char* name) { ASSERT_TRUE(doc_.OnOpenDocument(test::sharedMeshPath(name))); }
    void expectConsistent() {
        // The level follows the document's regular flag, so an irregular mesh is held only to the
        // structural checks. An empty string means no broken invariant; any other text shows up in
        // the failure.
        const MeshCheck level = doc_.m_bRegular ? MeshCheck::Consistent : MeshCheck::Structural;
        EXPECT_EQ(checkMeshInvariants(doc_.mesh(), level), std::string());
    }

    test::ScratchDir dir_;
    CTessaryDoc doc_;
};

TEST_F(ToolCommands, RefusalsFollowTheMeshKindAndState) {
    struct Case {
        const char* name;
        const char* text;  // null: no mesh loaded
        // What decimateRefusal must give, judged without a target: the tetrahedron gets None
        // although no target suits its four faces.
        Refusal decimate;
        Refusal tessellate;
    };
    const Case cases[] = {
        {"no mesh", nullptr, Refusal::NoMesh, Refusal::NoMesh},
        {"triangles", kTetra, Refusal::None, Refusal::AlreadyTriangles},
        {"quads", kCube, Refusal::NotTriangles, Refusal::None},
        {"polygons", kPentagonAndTriangle, Refusal::NotTriangles, Refusal::None},
        {"irregular triangles", kNonManifold, Refusal::NotRegular, Refusal::AlreadyTriangles},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CTessaryDoc doc;
        if (k.text != nullptr) {
            const std::string path = dir_.file("in.off");
            test::writeFile(path, k.text);
            ASSERT_TRUE(doc.OnOpenDocument(path));
        }
        EXPECT_EQ(doc.decimateRefusal(), k.decimate);
        EXPECT_EQ(doc.tessellateRefusal(), k.tessellate);
        EXPECT_EQ(doc.vertexToolRefusal(), k.text == nullptr ? Refusal::NoMesh : Refusal::None);
        if (k.text == nullptr) {
            EXPECT_FALSE(doc.perturb(0.1));
            EXPECT_FALSE(doc.normalize());
            EXPECT_FALSE(doc.transform({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}));
            EXPECT_FALSE(doc.IsModified());
        }
        if (k.decimate != Refusal::None) {
            // Four is a valid target for the six-face cube, so there the refusal comes from the
            // kind of mesh and not from the number.
            EXPECT_FALSE(doc.decimate(4));
            EXPECT_FALSE(doc.IsModified());
        }
        if (k.tessellate != Refusal::None) {
            EXPECT_FALSE(doc.tessellate());
            EXPECT_FALSE(doc.IsModified());
        }
    }
}

TEST_F(ToolCommands, DecimateAcceptsOnlyTargetsBetweenThreeAndTheFaceCount) {
    open(kTetra);
    // Both limits are exclusive: a target must be above 3 and below the face count. With four
    // faces, 3 is too low and 4 is not below 4, so no target is left.
    for (int target : {-1, 3, 4, 5}) {
        EXPECT_FALSE(doc_.decimateTargetInRange(target)) << target;
        EXPECT_FALSE(doc_.decimate(target)) << target;
    }
    EXPECT_FALSE(doc_.IsModified());
    EXPECT_EQ(doc_.mesh().faceCount(), 4);
    EXPECT_STREQ(refusalText(Refusal::TargetOutOfRange), "Unable to decimate mesh to requested number of triangles.");
}

TEST_F(ToolCommands, DecimateRefreshesTheMeshAndMarksTheDocument) {
    openShared("cow.off");
    EXPECT_TRUE(doc_.decimateTargetInRange(5803));
    EXPECT_FALSE(doc_.decimateTargetInRange(5804));
    doc_.m_model.meshChanged();
    ASSERT_TRUE(doc_.decimate(1000));
    EXPECT_TRUE(doc_.IsModified());
    EXPECT_EQ(doc_.m_model.meshKind, MeshKind::Triangles);
    EXPECT_EQ(doc_.mesh().faceCount(), 1000);
    EXPECT_EQ(doc_.mesh().triangleCount(), 1000);
    EXPECT_FALSE(doc_.m_model.listCurrent);
    expectConsistent();
    // Normals are recomputed from the new faces: unit length everywhere.
    for (FaceId f : doc_.mesh().faces()) {
        EXPECT_NEAR(doc_.mesh().normal(f).length(), 1.0, 1e-9);
    }
}

TEST_F(ToolCommands, TessellateMakesATriangleMeshOnce) {
    open(kCube);
    ASSERT_TRUE(doc_.tessellate());
    EXPECT_TRUE(doc_.IsModified());
    EXPECT_EQ(doc_.m_model.meshKind, MeshKind::Triangles);
    // Each of the six quads becomes two triangles, 6 * 2 = 12, and adds one diagonal to the cube's
    // twelve edges, 12 + 6 = 18.
    EXPECT_EQ(doc_.mesh().faceCount(), 12);
    EXPECT_EQ(doc_.mesh().edgeCount(), 18);
    expectConsistent();
    EXPECT_EQ(doc_.tessellateRefusal(), Refusal::AlreadyTriangles);
    // Now the triangle-only commands apply.
    EXPECT_EQ(doc_.decimateRefusal(), Refusal::None);
    ASSERT_TRUE(doc_.decimate(8));
    EXPECT_LE(doc_.mesh().faceCount(), 8);
    expectConsistent();
}

TEST_F(ToolCommands, TessellateKeepsTheKindWhenAFaceCannotBecomeATriangle) {
    open(kTwoCorners);
    ASSERT_EQ(doc_.m_model.meshKind, MeshKind::Quads);
    ASSERT_TRUE(doc_.tessellate());
    // The quad gives two triangles and the two-corner face, which no split can turn into a
    // triangle, stays: 2 + 1 = 3.
    EXPECT_EQ(doc_.mesh().faceCount(), 3);
    EXPECT_EQ(doc_.m_model.meshKind, MeshKind::Quads);  // the two-corner face is still there
    EXPECT_TRUE(doc_.IsModified());
    expectConsistent();
}

TEST_F(ToolCommands, VertexToolsMarkTheDocumentEvenWhenNothingMoves) {
    open(kCube);
    const std::string before = test::savedOff(doc_.mesh());
    ASSERT_TRUE(doc_.transform({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}));
    EXPECT_TRUE(doc_.IsModified());
    EXPECT_EQ(test::savedOff(doc_.mesh()), before);
    EXPECT_EQ(doc_.m_model.meshKind, MeshKind::Quads);
    ASSERT_TRUE(doc_.perturb(0.0));
    EXPECT_EQ(test::savedOff(doc_.mesh()), before);
}

TEST_F(ToolCommands, TransformAndNormalizeRefreshTheBounds) {
    open(kCube);
    // Here the first three vectors scale the axes and the last one shifts the result. The cube's x
    // range of 0 to 1 becomes 2 * 0 - 1 = -1 to 2 * 1 - 1 = 1, y becomes 0 to 3 and z becomes 5 to
    // 6, so the largest extent is 3, along y.
    ASSERT_TRUE(doc_.transform({2, 0, 0}, {0, 3, 0}, {0, 0, 1}, {-1, 0, 5}));
    EXPECT_EQ(doc_.mesh().boundsMin, Vector3(-1, 0, 5));
    EXPECT_EQ(doc_.mesh().boundsMax, Vector3(1, 3, 6));
    EXPECT_EQ(doc_.largestExtent(), 3.0);
    ASSERT_TRUE(doc_.normalize());
    EXPECT_LE(doc_.mesh().boundsMax.x, 1.0);
    EXPECT_GE(doc_.mesh().boundsMin.x, -1.0);
    expectConsistent();
}

TEST_F(ToolCommands, PerturbRepeatsUnderTheSameSeed) {
    // The lambda uses EXPECT because it returns a string, which the plain return of a fatal
    // assertion would not allow. The seed must be set before perturb draws its numbers.
    auto perturbed = [&](std::uint32_t seed) {
        CTessaryDoc doc;
        EXPECT_TRUE(doc.OnOpenDocument(test::sharedMeshPath("eight.off")));
        doc.seedRandom(seed);
        EXPECT_TRUE(doc.perturb(0.05));
        EXPECT_TRUE(doc.IsModified());
        return test::savedOff(doc.mesh());
    };
    EXPECT_EQ(perturbed(7), perturbed(7));
    EXPECT_NE(perturbed(7), perturbed(8));
}

}  // namespace
}  // namespace tessary
