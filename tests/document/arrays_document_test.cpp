// A document built from arrays is the document that opening the same polygons from a file
// gives, except that coordinates keep every bit; arrays that a reader would refuse leave the
// document as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "document/tessary_doc.h"
#include "support/recorded_progress.h"
#include "support/test_support.h"

namespace tessary {
namespace {

// A square pyramid: one quad and four triangles, closed.
const std::vector<double> kPyramid = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5, 0.5, 1};
// The five counts add up to 16, the length of kPyramidIndices: the first face takes indices 0 3 2
// 1, the next 0 1 4, and so on to 3 0 4. Each base edge is walked once in each direction, for
// example 0 to 3 in the quad and 3 to 0 in the last triangle, which is what closes the surface.
const std::vector<int> kPyramidCounts = {4, 3, 3, 3, 3};
const std::vector<int> kPyramidIndices = {0, 3, 2, 1, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
// The same vertices and faces in the same order as the arrays, so that the saved bytes can be
// compared. Every coordinate is 0, 0.5 or 1, which a float holds exactly, so the two ways in
// cannot differ by rounding.
const char* const kPyramidOff =
    "OFF\n5 5 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0.5 0.5 1\n"
    "4 0 3 2 1\n3 0 1 4\n3 1 2 4\n3 2 3 4\n3 3 0 4\n";

TEST(ArraysDocument, SavesWhatOpeningTheSamePolygonsSaves) {
    test::ScratchDir dir;
    test::writeFile(dir.file("pyramid.off"), kPyramidOff);
    CTessaryDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(dir.file("pyramid.off")));
    CTessaryDoc built;
    ASSERT_TRUE(built.buildFromArrays(kPyramid, kPyramidCounts, kPyramidIndices, "pyramid"));
    EXPECT_MESH_VALID(built.mesh());
    EXPECT_EQ(built.m_model.meshKind, opened.m_model.meshKind);
    EXPECT_TRUE(built.m_bClosed && built.m_bRegular && built.m_bHasMesh);
    // The built document has a name but was not read from a file, so there is nothing to revert
    // to.
    EXPECT_FALSE(built.canRevert());
    EXPECT_EQ(built.m_strMeshName, "pyramid");
    ASSERT_TRUE(opened.writeOffFile(dir.file("opened.off")));
    ASSERT_TRUE(built.writeOffFile(dir.file("built.off")));
    EXPECT_EQ(test::readFile(dir.file("built.off")), test::readFile(dir.file("opened.off")));
    // And it runs commands as an opened one does.
    ASSERT_TRUE(built.subdivide(SubdivisionScheme::CatmullClark));
    // Both documents must take the same step before they are saved again; the second pair of files
    // replaces the first under the same names.
    ASSERT_TRUE(opened.subdivide(SubdivisionScheme::CatmullClark));
    ASSERT_TRUE(opened.writeOffFile(dir.file("opened.off")));
    ASSERT_TRUE(built.writeOffFile(dir.file("built.off")));
    EXPECT_EQ(test::readFile(dir.file("built.off")), test::readFile(dir.file("opened.off")));
}

TEST(ArraysDocument, KeepsCoordinatesThatNoFloatHolds) {
    // A copy, because kPyramid is shared by the other tests. Entry 14 is 4 * 3 + 2, the z of
    // vertex 4.
    std::vector<double> xyz = kPyramid;
    xyz[14] = 0.1;  // the apex's height, not a float
    CTessaryDoc doc;
    ASSERT_TRUE(doc.buildFromArrays(xyz, kPyramidCounts, kPyramidIndices, "pyramid"));
    // The comparison is exact on purpose: 0.1 passed through a float would come back as about
    // 0.1000000015 and fail.
    EXPECT_EQ(doc.mesh().position(VertexId(4)).z, 0.1);
    // The other four vertices lie at z = 0, so the upper bound is the apex itself and must carry
    // the same bits.
    EXPECT_EQ(doc.mesh().boundsMax.z, 0.1);
}

TEST(ArraysDocument, RefusesWhatAReaderRefusesAndKeepsTheMesh) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        // Labels the case in a failure; words below is a fragment looked for in the error text,
        // not the whole of it.
        const char* what;
        std::vector<double> xyz;
        std::vector<int> counts;
        std::vector<int> indices;
        const char* words;
    };
    // Each row breaks one rule. kPyramid has 15 numbers, so its vertices are 0 to 4 and index 5 is
    // the first one outside. Counts 3 and 4 ask for 7 corners where 5 indices are given, and a
    // single count of 3 leaves one of 4 indices over. 1e39 is finite as a double but beyond the
    // largest float, about 3.4e38, so it is refused as well.
    const std::vector<Case> cases = {
        {"index past the end", kPyramid, {3}, {0, 1, 5}, "face 0 names vertex 5, outside 0..4"},
        {"negative index", kPyramid, {3, 3}, {0, 1, 2, 0, -1, 2}, "face 1 names vertex -1"},
        {"face without corners", kPyramid, {3, 0}, {0, 1, 2}, "face 1 has 0 corners"},
        {"more corners than indices", kPyramid, {3, 4}, {0, 1, 2, 0, 1}, "more corners than the 5 indices"},
        {"fewer corners than indices", kPyramid, {3}, {0, 1, 2, 3}, "claim 3 corners, but 4 indices"},
        {"not a number", {0, 0, 0, 1, nan, 0, 0, 1, 0}, {3}, {0, 1, 2}, "vertex 1 has a coordinate that is not finite"},
        {"beyond a float", {0, 0, 0, 1, 0, 0, 0, 1e39, 0}, {3}, {0, 1, 2}, "vertex 2"},
        {"no vertices", {}, {}, {}, "no vertices"},
        {"half a vertex", {0, 0}, {}, {}, "three numbers per vertex"},
    };
    for (const Case& c : cases) {
        CTessaryDoc doc;
        // Every case starts from a fresh document with a good mesh, so that what it keeps can be
        // told from what the refused arrays would have put there.
        ASSERT_TRUE(doc.buildFromArrays(kPyramid, kPyramidCounts, kPyramidIndices, "pyramid"));
        EXPECT_FALSE(doc.buildFromArrays(c.xyz, c.counts, c.indices, "other")) << c.what;
        EXPECT_NE(doc.lastReadError().find(c.words), std::string::npos) << c.what << ": " << doc.lastReadError();
        EXPECT_EQ(doc.mesh().faceCount(), 5) << c.what;
        // The refused call passed the name "other", so a name set before the arrays are checked
        // would show here.
        EXPECT_EQ(doc.m_strMeshName, "pyramid") << c.what;
        EXPECT_MESH_VALID(doc.mesh());
    }
}

TEST(ArraysDocument, ColoursGoOnTheirRecordsAndShow) {
    // The colours all differ and some alphas are not 255, so a changed order or a dropped alpha
    // would fail the comparison.
    const std::vector<Rgba> vertexColors = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 9}, {1, 2, 3, 4}, {5, 6, 7, 8}};
    const std::vector<Rgba> faceColors = {{9, 9, 9, 255}, {8, 8, 8, 255}, {7, 7, 7, 255}, {6, 6, 6, 255}, {5, 5, 5, 0}};
    CTessaryDoc doc;
    // Both colour lists have five entries, so a count check cannot notice if they were exchanged;
    // their different values do.
    ASSERT_TRUE(doc.buildFromArrays(kPyramid, kPyramidCounts, kPyramidIndices, vertexColors, faceColors, "pyramid"));
    EXPECT_MESH_VALID(doc.mesh());
    EXPECT_EQ(doc.mesh().vertexColors(), vertexColors);
    EXPECT_EQ(doc.mesh().faceColors(), faceColors);
    EXPECT_TRUE(doc.m_model.hasFlag(ShowColors));
}

TEST(ArraysDocument, RefusesColoursThatAreNotOnePerRecord) {
    // One list is an entry short, the other an entry too long. An empty list means no colours of
    // that kind, so in the second case only the face colours are at fault.
    const struct {
        std::vector<Rgba> vertex, face;
        const char* words;
    } cases[] = {
        {std::vector<Rgba>(4), {}, "4 vertex colours given for 5 vertices"},
        {{}, std::vector<Rgba>(6), "6 face colours given for 5 faces"},
    };
    for (const auto& c : cases) {
        CTessaryDoc doc;
        ASSERT_TRUE(doc.buildFromArrays(kPyramid, kPyramidCounts, kPyramidIndices, "pyramid"));
        EXPECT_FALSE(doc.buildFromArrays(kPyramid, kPyramidCounts, kPyramidIndices, c.vertex, c.face, "other"));
        EXPECT_EQ(doc.lastReadError(), c.words);
        EXPECT_EQ(doc.m_strMeshName, "pyramid");
        // The pyramid kept was built without colours, so none of the refused ones may have reached
        // it.
        EXPECT_FALSE(doc.mesh().hasVertexColors() || doc.mesh().hasFaceColors());
    }
}

TEST(ArraysDocument, ACancelledBuildKeepsTheMesh) {
    CTessaryDoc doc;
    ASSERT_TRUE(doc.buildFromArrays(kPyramid, kPyramidCounts, kPyramidIndices, "pyramid"));
    Mesh grid;
    test::buildFlatGrid(grid, 60);
    std::vector<double> xyz;
    // Vertices are appended in index order, so vertex v starts at entry 3 * v and the indices
    // gathered below need no renumbering.
    for (VertexId v(0); v.index() < static_cast<std::uint32_t>(grid.vertexCount()); v = VertexId(v.index() + 1)) {
        xyz.insert(xyz.end(), {grid.position(v).x, grid.position(v).y, grid.position(v).z});
    }
    std::vector<int> counts;
    std::vector<int> indices;
    for (FaceId f(0); f.index() < static_cast<std::uint32_t>(grid.faceCount()); f = FaceId(f.index() + 1)) {
        // The count starts at zero and grows with each corner appended, so the counts always add
        // up to the number of indices.
        counts.push_back(0);
        for (HalfEdgeId h : grid.faceLoop(f)) {
            indices.push_back(static_cast<int>(grid.origin(h).index()));
            ++counts.back();
        }
    }
    test::RecordedProgress progress(0.5);
    EXPECT_FALSE(doc.buildFromArrays(xyz, counts, indices, "grid", progress));
    EXPECT_TRUE(doc.lastCommandCancelled());
    EXPECT_EQ(doc.mesh().faceCount(), 5);
    EXPECT_EQ(doc.m_strMeshName, "pyramid");
    // The same arrays now build, which shows that the cancel, and not a fault in the arrays,
    // stopped the first attempt.
    ASSERT_TRUE(doc.buildFromArrays(xyz, counts, indices, "grid"));
    EXPECT_EQ(doc.mesh().faceCount(), grid.faceCount());
    EXPECT_MESH_VALID(doc.mesh());
}

}  // namespace
}  // namespace tessary
