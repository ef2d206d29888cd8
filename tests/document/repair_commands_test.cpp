// The Repair commands and Smooth as document commands: when they are refused, that they take
// irregular meshes and name the result's kind afresh, and that Undo gives back the bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/disabled_reason.h"
#include "document/tessary_doc.h"
#include "support/test_support.h"

namespace tessary {
namespace {

// The cube as an STL stores it, written out as OFF: every triangle with corners of its own.
std::string separatedTriangleCube() {
    const char* corners[] = {"0 0 0", "1 0 0", "1 1 0", "0 1 0", "0 0 1", "1 0 1", "1 1 1", "0 1 1"};
    // Each face is listed counter-clockwise as seen from outside, so neighbouring faces run their
    // common edge in opposite directions. Welding can then give a regular closed cube without
    // turning anything.
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    std::string vertices;
    std::string faces;
    int n = 0;
    for (const auto& q : quads) {
        // Each quad is cut along the diagonal from its first to its third corner.
        for (const auto& t : {std::vector<int>{q[0], q[1], q[2]}, {q[0], q[2], q[3]}}) {
            faces += "3";
            for (const int c : t) {
                vertices += std::string(corners[c]) + "\n";
                // The vertex line and its number are made in the same step, which keeps them
                // matched: 6 quads, 2 triangles each, 3 corners each give the 36 vertices and 12
                // faces of the header. Two strings are needed because OFF lists all vertices
                // before the faces.
                faces += " " + std::to_string(n++);
            }
            faces += "\n";
        }
    }
    return "OFF\n36 12 0\n" + vertices + faces;
}

constexpr const char* kTetra = "OFF\n4 4 6\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n3 1 2 3\n3 0 3 2\n";
// Edge 0-1 in three faces.
constexpr const char* kFin = "OFF\n5 3 0\n0 0 0\n1 0 0\n0 1 0\n0 -1 0\n0 0 1\n3 0 1 2\n3 1 0 3\n3 0 1 4\n";
// The quad cube without its top, two faces flipped, an unused vertex, a vertex where another
// is, a two-face speck and a face with a repeated corner.
constexpr const char* kBrokenCube =
    "OFF\n14 8 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n9 9 9\n5 0 0\n6 0 0\n6 1 0\n5 1 0\n"
    "0 0 0\n"
    "4 0 3 2 1\n4 4 5 1 0\n4 1 2 6 5\n4 6 7 3 2\n4 3 0 4 7\n3 9 10 11\n3 9 11 12\n3 0 0 1\n";
// Vertices without faces: there is a mesh, so commands must answer NoFaces and not NoMesh.
constexpr const char* kPoints = "OFF\n3 0 0\n0 0 0\n1 0 0\n0 1 0\n";

class RepairCommands : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this function, not the test that called it. Each call overwrites
    // the same in.off, so a document that has to reread its file must do so before the next open.
    void open(CTessaryDoc& doc, const std::string& text) {
        const std::string path = dir_.file("in.off");
        test::writeFile(path, text);
        ASSERT_TRUE(doc.OnOpenDocument(path)) << doc.lastError();
    }
    // The mesh as OFF text, the form in which the tests compare states. Any change in positions,
    // numbering or faces that reaches the file shows up as a different string.
    std::string saved(CTessaryDoc& doc) {
        const std::string path = dir_.file("saved.off");
        EXPECT_TRUE(doc.writeOffFile(path));
        return test::readFile(path);
    }
    void expectValid(const CTessaryDoc& doc) {
        // An irregular mesh cannot meet the stricter level, so the document's own flag picks it. A
        // flag wrongly set to regular therefore fails here as well. An empty string means no
        // violation was found.
        const MeshCheck level = doc.m_bRegular ? MeshCheck::Consistent : MeshCheck::Structural;
        EXPECT_EQ(checkMeshInvariants(doc.mesh(), level), std::string());
    }

    test::ScratchDir dir_;
};

struct Step {
    const char* name;
    std::function<bool(CTessaryDoc&)> run;
};

// Shared by the refusal test and the undo test. A step added here must refuse a document without
// faces, and its arguments must make it change kBrokenCube, because the undo test expects
// different bytes afterwards. Tolerance 0.0 still welds vertices at the same position, and 3 as
// the smallest piece drops the two-face speck.
const std::vector<Step>& steps() {
    static const std::vector<Step> all = {
        {"weld", [](CTessaryDoc& d) { return d.weldVertices(0.0); }},
        {"remove unreferenced", [](CTessaryDoc& d) { return d.removeUnreferencedVertices(); }},
        {"remove degenerate", [](CTessaryDoc& d) { return d.removeDegenerateFaces(); }},
        {"remove small pieces", [](CTessaryDoc& d) { return d.removeSmallComponents(3); }},
        {"orient", [](CTessaryDoc& d) { return d.orientFaces(); }},
        {"fill holes", [](CTessaryDoc& d) { return d.fillHoles(4); }},
        {"smooth laplacian", [](CTessaryDoc& d) { return d.smooth(SmoothingMethod::Laplacian, 2); }},
        {"smooth taubin", [](CTessaryDoc& d) { return d.smooth(SmoothingMethod::Taubin, 2); }},
        {"make regular", [](CTessaryDoc& d) { return d.makeRegular(); }},
    };
    return all;
}

TEST_F(RepairCommands, RefusedWithoutFacesAndFillHolesWithoutBoundary) {
    for (const Step& s : steps()) {
        SCOPED_TRACE(s.name);
        // A new document has no mesh at all, and that refusal comes before the one for missing
        // faces.
        CTessaryDoc none;
        EXPECT_FALSE(s.run(none));
        EXPECT_EQ(none.lastCommandRefusal(), Refusal::NoMesh);
        CTessaryDoc points;
        open(points, kPoints);
        EXPECT_FALSE(s.run(points));
        EXPECT_EQ(points.lastCommandRefusal(), Refusal::NoFaces);
        EXPECT_FALSE(points.IsModified());
    }
    CTessaryDoc closed;
    open(closed, kTetra);
    // The refusal can be asked for without running the command, and the command must then give the
    // same answer.
    EXPECT_EQ(closed.fillHolesRefusal(), Refusal::NoHoles);
    EXPECT_FALSE(closed.fillHoles(10));
    EXPECT_EQ(closed.lastCommandRefusal(), Refusal::NoHoles);
    EXPECT_EQ(disabledReason(closed.fillHolesRefusal(), {}), "The mesh is closed: it has no holes to fill");
    // Being closed rules out hole filling only; the general rule for repairs still accepts the
    // mesh.
    EXPECT_EQ(closed.repairRefusal(), Refusal::None);
}

TEST_F(RepairCommands, ValuesOutOfRangeAreRefusedAndChangeNothing) {
    // Each value lies outside what its command takes: a tolerance has to be finite and not
    // negative, and the counts have to be at least 1. 1.0 / 0.0 is infinity in IEEE arithmetic.
    const std::vector<Step> refused = {
        {"negative tolerance", [](CTessaryDoc& d) { return d.weldVertices(-0.5); }},
        {"tolerance not finite", [](CTessaryDoc& d) { return d.weldVertices(1.0 / 0.0); }},
        {"no faces per piece", [](CTessaryDoc& d) { return d.removeSmallComponents(0); }},
        {"no edges per hole", [](CTessaryDoc& d) { return d.fillHoles(0); }},
        {"no iterations", [](CTessaryDoc& d) { return d.smooth(SmoothingMethod::Taubin, 0); }},
    };
    for (const Step& s : refused) {
        SCOPED_TRACE(s.name);
        CTessaryDoc doc;
        // This mesh has defects for the repairs to work on, so unchanged bytes come from the
        // refusal and not from a lack of work.
        open(doc, kBrokenCube);
        const std::string before = saved(doc);
        EXPECT_FALSE(s.run(doc));
        EXPECT_EQ(doc.lastCommandRefusal(), Refusal::ValueOutOfRange);
        EXPECT_EQ(saved(doc), before);
        EXPECT_FALSE(doc.canUndo());
    }
}

// Every step on a mesh it changes; Undo gives the saved bytes of before, Redo those of after.
TEST_F(RepairCommands, UndoGivesTheBytesFromBeforeAndRedoThoseFromAfter) {
    for (const Step& s : steps()) {
        SCOPED_TRACE(s.name);
        CTessaryDoc doc;
        open(doc, kBrokenCube);
        const std::string before = saved(doc);
        // The flags are derived from the mesh, so Undo has to bring them back together with the
        // geometry.
        const bool regularBefore = doc.m_bRegular;
        const MeshFlags flagsBefore = doc.m_meshFlags;
        ASSERT_TRUE(s.run(doc));
        expectValid(doc);
        EXPECT_TRUE(doc.IsModified());
        const std::string after = saved(doc);
        // Without a real change the comparisons after undo and redo would prove nothing.
        EXPECT_NE(after, before);
        ASSERT_TRUE(doc.undo());
        EXPECT_EQ(saved(doc), before);
        EXPECT_EQ(doc.m_bRegular, regularBefore);
        EXPECT_EQ(doc.m_meshFlags, flagsBefore);
        // Undo has returned to the state that was opened, so the document no longer counts as
        // modified.
        EXPECT_FALSE(doc.IsModified());
        ASSERT_TRUE(doc.redo());
        EXPECT_EQ(saved(doc), after);
    }
}

TEST_F(RepairCommands, AnIrregularMeshComesOutRegularAndTheSchemesApply) {
    CTessaryDoc doc;
    open(doc, kFin);
    ASSERT_FALSE(doc.m_bRegular);
    EXPECT_EQ(doc.subdivideRefusal(SubdivisionScheme::Loop), Refusal::NotRegular);
    // The reason shown to the user has to name the command that helps.
    EXPECT_NE(disabledReason(doc.subdivideRefusal(SubdivisionScheme::Loop), {}).find("Make Regular"),
              std::string::npos);
    ASSERT_TRUE(doc.makeRegular());
    EXPECT_TRUE(doc.m_bRegular);
    expectValid(doc);
    // Two of the three triangles stay joined along edge 0-1 with 4 vertices, and the third gets 3
    // of its own: 4 + 3 = 7, so vertices 0 and 1 are doubled.
    EXPECT_EQ(doc.mesh().vertexCount(), 7);
    EXPECT_EQ(doc.undoCommandName(), "Make Regular");
    EXPECT_TRUE(doc.subdivide(SubdivisionScheme::Loop));
    expectValid(doc);
}

TEST_F(RepairCommands, TheRebuiltMeshIsNamedAfresh) {
    // The separated triangles: open triangles, twelve pieces; welded, one closed cube.
    CTessaryDoc stl;
    open(stl, separatedTriangleCube());
    ASSERT_FALSE(stl.m_bClosed);
    // Equal corners are written from the same text, so tolerance 0 is enough to bring 36 vertices
    // down to 8.
    ASSERT_TRUE(stl.weldVertices(0.0));
    EXPECT_TRUE(stl.m_bClosed);
    EXPECT_TRUE(stl.m_bRegular);
    EXPECT_EQ(stl.mesh().vertexCount(), 8);
    // Butterfly needs a regular, closed triangle mesh, so this answer depends on all three
    // properties having been worked out again after the weld.
    EXPECT_EQ(stl.subdivideRefusal(SubdivisionScheme::Butterfly), Refusal::None);

    // The broken quad cube: the chain of steps a user takes ends in the closed quad cube.
    CTessaryDoc cube;
    open(cube, kBrokenCube);
    ASSERT_EQ(cube.m_model.meshKind, MeshKind::Quads);
    // The file has 8 faces and 14 vertices. This step takes the face 0 0 1 and the next one the
    // two-face speck, which leaves 5 quads. Vertices 8 and 13 are in no face and 9 to 12 belonged
    // to the speck, so 8 vertices remain.
    ASSERT_TRUE(cube.removeDegenerateFaces());
    ASSERT_TRUE(cube.removeSmallComponents(3));
    ASSERT_TRUE(cube.removeUnreferencedVertices());
    EXPECT_EQ(cube.m_model.meshKind, MeshKind::Quads);
    EXPECT_FALSE(cube.m_bRegular);  // two faces still turned
    ASSERT_TRUE(cube.orientFaces());
    EXPECT_TRUE(cube.m_bRegular);
    EXPECT_FALSE(cube.m_bClosed);
    // The missing top is a hole of four edges, just within the limit, and one face closes it: 5 +
    // 1 = 6.
    ASSERT_TRUE(cube.fillHoles(4));
    EXPECT_TRUE(cube.m_bClosed);
    EXPECT_EQ(cube.mesh().faceCount(), 6);
    EXPECT_EQ(cube.mesh().vertexCount(), 8);
    EXPECT_GT(cube.mesh().faceCount(), 0);
    expectValid(cube);
}

// A closed mesh with two vertices at one point: as OFF it is regular, but an STL carries no
// vertex numbers, so read back the two become one vertex joining two fans.
TEST_F(RepairCommands, TheCowReadBackFromStlIsMadeRegularAndLoopSubdividesIt) {
    CTessaryDoc cow;
    ASSERT_TRUE(cow.OnOpenDocument(test::sharedMeshPath("cow.off")));
    const std::string stl = dir_.file("cow.stl");
    ASSERT_TRUE(cow.exportStlBinary(stl));
    CTessaryDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(stl));
    ASSERT_FALSE(doc.m_bRegular);
    ASSERT_TRUE(doc.makeRegular());
    EXPECT_TRUE(doc.m_bRegular);
    EXPECT_TRUE(doc.m_bClosed);
    // A closed triangle mesh has 3 edges for every 2 faces, here 8706 for 5804, and 2904 - 8706 +
    // 5804 = 2, as for a sphere.
    EXPECT_EQ(doc.mesh().vertexCount(), 2904);
    expectValid(doc);
    EXPECT_TRUE(doc.subdivide(SubdivisionScheme::Loop));
    expectValid(doc);
    // Loop splits each triangle into four.
    EXPECT_EQ(doc.mesh().faceCount(), 4 * 5804);
}

TEST_F(RepairCommands, AStepThatWouldRemoveEveryFaceIsRefused) {
    // Both values are valid in themselves; it is the result that is refused. The mesh has 8 faces
    // in all, far below 1000, and its farthest points are less than 16 apart, well within a
    // tolerance of 100.
    const std::vector<Step> emptying = {
        {"every piece too small", [](CTessaryDoc& d) { return d.removeSmallComponents(1000); }},
        {"everything welded into one point", [](CTessaryDoc& d) { return d.weldVertices(100.0); }},
    };
    for (const Step& s : emptying) {
        SCOPED_TRACE(s.name);
        CTessaryDoc doc;
        open(doc, kBrokenCube);
        const std::string before = saved(doc);
        EXPECT_FALSE(s.run(doc));
        EXPECT_EQ(doc.lastCommandRefusal(), Refusal::NoFaceWouldRemain);
        // The command returned false without being cancelled, and a caller must be able to tell
        // the two apart.
        EXPECT_FALSE(doc.lastCommandCancelled());
        EXPECT_EQ(saved(doc), before);
        EXPECT_FALSE(doc.canUndo());
        EXPECT_FALSE(doc.IsModified());
        expectValid(doc);
    }
}

TEST_F(RepairCommands, FillHolesSaysWhichHolesStayOpen) {
    CTessaryDoc doc;
    open(doc, kBrokenCube);
    ASSERT_TRUE(doc.orientFaces());
    ASSERT_TRUE(doc.fillHoles(3));
    // The open top and the rim of the two-face speck have four edges each, one over the limit,
    // which makes the two holes. The command still succeeds and reports what it left through the
    // message.
    EXPECT_EQ(doc.lastCommandMessage(),
              "2 holes are left open: longer than 3 edges, or touching another hole at a vertex");
}

}  // namespace
}  // namespace tessary
