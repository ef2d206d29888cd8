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

}  // namespace
}  // namespace tessary::test
