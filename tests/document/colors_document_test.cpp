// A coloured mesh through the document: Mesh Info, the commands that keep colours, undo and
// redo, the subdivision that mixes them, and the note an OFF save leaves.
#include <gtest/gtest.h>

#include <algorithm>

#include "document/mesh_info.h"
#include "document/tessary_doc.h"
#include "support/test_support.h"

namespace tessary {
namespace {

// A cube in COFF with a colour on every vertex and on every face line.
constexpr const char* kColouredCube =
    "COFF\n8 6 12\n0 0 0 1 0 0\n1 0 0 0 1 0\n1 1 0 0 0 1\n0 1 0 1 1 0\n0 0 1 1 0 1\n1 0 1 0 1 1\n"
    "1 1 1 1 1 1\n0 1 1 0 0 0\n4 0 3 2 1 255 0 0\n4 4 5 6 7 0 255 0\n4 0 1 5 4 0 0 255\n4 1 2 6 5 9 9 9\n"
    "4 2 3 7 6 1 2 3\n4 3 0 4 7 200 100 50\n";

// Opens the coloured cube before each test and remembers the colours as they were read, so that
// later states are compared with the document's own start and not with the file's text.
class ColorCommands : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = dir_.file("cube.off");
        test::writeFile(path, kColouredCube);
        ASSERT_TRUE(doc_.OnOpenDocument(path)) << doc_.lastError();
        // Copies, since the commands go on to change the mesh they are taken from.
        vertexColors_ = doc_.mesh().vertexColors();
        faceColors_ = doc_.mesh().faceColors();
        // Without these checks a reader that dropped the colours would let the tests pass by
        // comparing empty lists with empty lists.
        ASSERT_EQ(vertexColors_.size(), 8U);
        ASSERT_EQ(faceColors_.size(), 6U);
    }

    test::ScratchDir dir_;
    CTessaryDoc doc_;
    std::vector<Rgba> vertexColors_;
    std::vector<Rgba> faceColors_;
};

TEST_F(ColorCommands, MeshInfoNamesTheColours) {
    EXPECT_EQ(meshInfoText(doc_).colors, "vertex and face");
    Mesh plain;
    test::buildTetrahedron(plain);
    EXPECT_EQ(meshInfoText(plain).colors, "none");
}

TEST_F(ColorCommands, VertexCommandsAndHistoryKeepEveryColour) {
    // The three run one after another on the same document, so each adds an entry to the history
    // that is undone further down.
    const struct {
        const char* name;
        std::function<bool()> run;
    } commands[] = {
        {"perturb", [&] { return doc_.perturb(0.01); }},
        {"normalize", [&] { return doc_.normalize(); }},
        {"transform",
         [&] {
             return doc_.transform({0, 1, 0}, {-1, 0, 0}, {0, 0, 2}, {1, 2, 3});
         }},
    };
    for (const auto& c : commands) {
        ASSERT_TRUE(c.run()) << c.name;
        EXPECT_EQ(doc_.mesh().vertexColors(), vertexColors_) << c.name;
        EXPECT_EQ(doc_.mesh().faceColors(), faceColors_) << c.name;
        EXPECT_MESH_VALID(doc_.mesh());
    }
    ASSERT_TRUE(doc_.tessellate());
    // Each of the six quads becomes two triangles, and each triangle needs a colour record: 6 * 2
    // = 12.
    EXPECT_EQ(doc_.mesh().faceColors().size(), 12U);
    // Four steps back: the three commands of the table and the tessellation.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(doc_.undo());
    }
    EXPECT_EQ(doc_.mesh().vertexColors(), vertexColors_);
    EXPECT_EQ(doc_.mesh().faceColors(), faceColors_);
    ASSERT_TRUE(doc_.redo());
    EXPECT_EQ(doc_.mesh().vertexColors(), vertexColors_);
}

TEST_F(ColorCommands, SubdivisionKeepsTheColoursAndUndoPutsBackTheOldOnes) {
    ASSERT_TRUE(doc_.subdivide(SubdivisionScheme::CatmullClark));
    // One Catmull-Clark step keeps the 8 corners and adds a vertex for each of 12 edges and 6
    // faces, 26 in all; each quad gives four, so 24 faces.
    ASSERT_EQ(doc_.mesh().vertexColors().size(), 26U);
    ASSERT_EQ(doc_.mesh().faceColors().size(), 24U);
    // The colours were carried over, so there is no note to the user about them.
    EXPECT_EQ(doc_.lastCommandMessage(), "");
    // Each face of the cube becomes four with its colour.
    for (const Rgba& c : faceColors_) {
        // Exactly four works only because the six face colours in kColouredCube are all different.
        EXPECT_EQ(std::count(doc_.mesh().faceColors().begin(), doc_.mesh().faceColors().end(), c), 4);
    }
    EXPECT_MESH_VALID(doc_.mesh());
    ASSERT_TRUE(doc_.undo());
    EXPECT_EQ(doc_.mesh().vertexColors(), vertexColors_);
    EXPECT_EQ(doc_.mesh().faceColors(), faceColors_);
}

TEST_F(ColorCommands, AnOffSaveSaysOnceWhereColoursAreKeptAndPlyKeepsThem) {
    ASSERT_TRUE(doc_.OnSaveDocument(dir_.file("saved.off")));
    EXPECT_NE(doc_.lastCommandMessage().find("Export PLY"), std::string::npos) << doc_.lastCommandMessage();
    // Cleared so that the empty text after the second save shows that no new note was made, and
    // not that an old one was still there.
    doc_.clearCommandMessage();
    ASSERT_TRUE(doc_.OnSaveDocument(dir_.file("again.off")));
    EXPECT_EQ(doc_.lastCommandMessage(), "");

    ASSERT_TRUE(doc_.exportPly(dir_.file("kept.ply")));
    CTessaryDoc back;
    ASSERT_TRUE(back.OnOpenDocument(dir_.file("kept.ply")));
    EXPECT_EQ(back.mesh().vertexColors().size(), 8U);
    EXPECT_EQ(back.mesh().faceColors().size(), 6U);
    doc_.setExportsColors(false);
    ASSERT_TRUE(doc_.exportPly(dir_.file("shape.ply")));
    // A PLY header names its properties in plain text, so the missing word means that no colour
    // property was declared.
    EXPECT_EQ(test::readFile(dir_.file("shape.ply")).find("red"), std::string::npos);
}

}  // namespace
}  // namespace tessary
