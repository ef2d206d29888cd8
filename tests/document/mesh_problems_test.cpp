// Why an irregular mesh is refused, counted for the document's mesh as it stands.
#include <gtest/gtest.h>

#include <string>

#include "document/disabled_reason.h"
#include "document/mesh_problems.h"
#include "support/test_support.h"

namespace tessary::test {
namespace {

// Each is opened in turn into one document: the count must follow the mesh, not the first.
TEST(MeshProblemsPrompt, CountsTheProblemsOfTheMeshOpenNow) {
    const struct {
        const char* name;
        const char* off;
        const char* says;
    } cases[] = {
        // Three triangles on one edge: the edge and both its ends.
        {"fin", "OFF\n5 3 0\n0 0 0\n1 0 0\n0 1 0\n0 -1 0\n0 0 1\n3 0 1 2\n3 1 0 3\n3 0 1 4\n", "it has 3 problems ("},
        // Two triangles touching at a corner.
        {"bow-tie", "OFF\n5 2 0\n0 0 0\n1 0 0\n1 1 0\n-1 0 0\n-1 -1 0\n3 0 1 2\n3 0 3 4\n", "it has 1 problem ("},
        {"vertex twice", "OFF\n4 1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 0 2\n",
         "a face has fewer than three corners or names a vertex twice"},
    };
    ScratchDir dir;
    CTessaryDoc doc;
    for (const auto& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".off");
        writeFile(path, c.off);
        ASSERT_TRUE(doc.OnOpenDocument(path)) << c.name << ": " << doc.lastError();
        ASSERT_FALSE(doc.m_bRegular) << c.name;
        const std::string prompt = disabledReason(doc, doc.subdivideRefusal(SubdivisionScheme::CatmullClark), {});
        EXPECT_NE(prompt.find(c.says), std::string::npos) << c.name << ": " << prompt;
    }
    EXPECT_EQ(meshProblems(doc).count(), 0u);
}

// Regular meshes have none to count, and their other refusals keep their own words.
TEST(MeshProblemsPrompt, OtherRefusalsAreUnchanged) {
    ScratchDir dir;
    CTessaryDoc doc;
    writeFile(dir.file("tri.off"), "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
    ASSERT_TRUE(doc.OnOpenDocument(dir.file("tri.off")));
    EXPECT_EQ(disabledReason(doc, doc.subdivideRefusal(SubdivisionScheme::Butterfly), {true, true}),
              "Needs a closed triangle mesh");
    EXPECT_EQ(meshProblems(doc).count(), 0u);
    EXPECT_EQ(meshProblems(doc).boundaryEdges.size(), 3u);
}

// A grid of more than kLargeMeshFaces triangles, with its corner triangle given twice: that
// triangle's edge on the border then has two faces running the same way, its two inner edges
// three faces each.
std::string largeIrregularGrid() {
    const int n = 360;  // 2 * 359 * 359 triangles
    std::string off = "OFF\n" + std::to_string(n * n) + " " + std::to_string(2 * (n - 1) * (n - 1) + 1) + " 0\n";
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            off += std::to_string(i) + " " + std::to_string(j) + " 0\n";
        }
    }
    for (int j = 0; j + 1 < n; ++j) {
        for (int i = 0; i + 1 < n; ++i) {
            const int a = j * n + i;
            off += "3 " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + n + 1) + "\n";
            off += "3 " + std::to_string(a) + " " + std::to_string(a + n + 1) + " " + std::to_string(a + n) + "\n";
        }
    }
    off += "3 0 1 " + std::to_string(n + 1) + "\n";
    return off;
}

// Counting a large mesh would hold up the menu whose prompt asks for it: the count comes once
// the problems have been found some other way.
TEST(MeshProblemsPrompt, ALargeMeshIsCountedOnceItsProblemsAreKnown) {
    ScratchDir dir;
    CTessaryDoc doc;
    writeFile(dir.file("grid.off"), largeIrregularGrid());
    ASSERT_TRUE(doc.OnOpenDocument(dir.file("grid.off"))) << doc.lastError();
    ASSERT_GT(doc.mesh().faceCount(), kLargeMeshFaces);
    ASSERT_FALSE(doc.m_bRegular);
    const auto prompt = [&doc] { return disabledReason(doc, doc.decimateRefusal(), {false, true}); };
    EXPECT_EQ(prompt().find("problem"), std::string::npos) << prompt();
    EXPECT_NE(prompt().find("Problems shows"), std::string::npos) << prompt();
    EXPECT_FALSE(meshProblemsKnown(doc));
    // The triangle's three edges and its three corners, where the fans part.
    EXPECT_EQ(meshProblems(doc).count(), 6u);
    EXPECT_NE(prompt().find("it has 6 problems ("), std::string::npos) << prompt();
}

}  // namespace
}  // namespace tessary::test
