// Undo and Redo of the mesh commands: every command on every regular sample mesh comes back
// to the very bytes Save wrote, the history keeps to its memory budget, and the modified flag
// follows it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/tessary_doc.h"
#include "mesh/memory_budget.h"
#include "mesh/mesh_snapshot.h"
#include "support/test_support.h"

namespace tessary {
namespace {

// Runs mesh commands on a document and checks that undo and redo bring back exactly the bytes a
// save gives. A table pairs each command's name with its refusal query and its run, and a
// parameterized test takes each entry the mesh admits through run, undo, redo, undo and a second
// run. The comparisons rest on saved(), which writes the present mesh to a file and reads it back.
// Other tests cover the modified flag, what clears the history, refused commands, unwanted history
// and the byte budget. Random numbers are seeded wherever two runs must match.
struct MeshCommand {
    const char* name;  // as Edit > Undo names it
    std::function<Refusal(const CTessaryDoc&)> refusal;
    std::function<bool(CTessaryDoc&)> run;
};

std::vector<MeshCommand> meshCommands() {
    std::vector<MeshCommand> commands;
    const std::pair<SubdivisionScheme, const char*> schemes[] = {
        {SubdivisionScheme::FourSplit, "4-Split"},
        {SubdivisionScheme::NineSplit, "9-Split"},
        {SubdivisionScheme::PnSplit, "PN-Split"},
        {SubdivisionScheme::Loop, "Loop Subdivision"},
        {SubdivisionScheme::Butterfly, "Butterfly Subdivision"},
        {SubdivisionScheme::CatmullClark, "Catmull-Clark Subdivision"},
        {SubdivisionScheme::DooSabin, "Doo-Sabin Subdivision"},
        {SubdivisionScheme::QuadSplit, "Quad-Split"},
    };
    for (const auto& [scheme, name] : schemes) {
        // A plain copy for the lambdas, since not every C++ standard lets them capture a
        // structured binding. Captured by value, it stays valid in the stored functions after this
        // loop ends.
        const SubdivisionScheme s = scheme;
        commands.push_back({name, [s](const CTessaryDoc& d) { return d.subdivideRefusal(s); },
                            [s](CTessaryDoc& d) { return d.subdivide(s); }});
    }
    // The target is half the faces plus two: 12 faces give 8, which is allowed, but 4 faces give
    // 4, which is not below the face count. The refusal query knows no target, so a caller must
    // test the same number with decimateTargetInRange before running this.
    commands.push_back({"Decimate", [](const CTessaryDoc& d) { return d.decimateRefusal(); },
                        [](CTessaryDoc& d) { return d.decimate(d.mesh().faceCount() / 2 + 2); }});

    commands.push_back({"Perturb", [](const CTessaryDoc& d) { return d.vertexToolRefusal(); },
                        [](CTessaryDoc& d) { return d.perturb(0.05 * d.largestExtent()); }});
    commands.push_back({"Normalize", [](const CTessaryDoc& d) { return d.vertexToolRefusal(); },
                        [](CTessaryDoc& d) { return d.normalize(); }});
    commands.push_back({"Matrix Transform", [](const CTessaryDoc& d) { return d.vertexToolRefusal(); },
                        [](CTessaryDoc& d) {
                            // The first three vectors are not of unit length and not all at right
                            // angles, so the mesh is skewed and scaled as well as moved. Their
                            // determinant is about 3.29, neither zero nor negative, so nothing is
                            // flattened or mirrored.
                            return d.transform({0.5, 1.25, 0}, {-1, 0.75, 0.125}, {0.25, 0, 2}, {3, -1, 0.5});
                        }});
    commands.push_back({"Tessellate", [](const CTessaryDoc& d) { return d.tessellateRefusal(); },
                        [](CTessaryDoc& d) { return d.tessellate(); }});
    return commands;
}

const char* const kSampleMeshes[] = {
    "blobby.off",       "cow.off",         "cube-meshed.off",      "cylinder.off",    "eight.off",
    "fandisk.off",      "gv-abstr.off",    "gv-cam.off",           "gv-cone.off",     "gv-cube.off",
    "gv-dodec.off",     "gv-facecube.off", "gv-icosa.off",         "gv-mushroom.off", "gv-octa.off",
    "gv-tetra.off",     "gv-tref.off",     "gv-unitcube.off",      "gv-vertcube.off", "handle.off",
    "holes.off",        "knot1.off",       "mesh_with_border.off", "pinion.off",      "plane.off",
    "polygon_mesh.off", "sphere966.off",
};

class HistoryTest : public ::testing::Test {
protected:
    // Save's bytes now (smooth shading, so the normals are in them as well as the positions).
    std::string saved() {
        // Each call overwrites the same file. writeOffFile leaves the modified flag alone, which
        // the tests count on when they ask IsModified after saved(); DoSave would clear it.
        const std::string path = dir_.file("saved.off");
        EXPECT_TRUE(doc_.writeOffFile(path)) << doc_.lastError();
        return test::readFile(path);
    }
    void expectValid(const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(checkMeshInvariants(doc_.mesh(), doc_.m_bRegular ? MeshCheck::Consistent : MeshCheck::Structural),
                  std::string());
    }
    // Gives the failure back instead of asserting, so a test can skip a file the reader refuses.
    bool open(const std::string& path) {
        if (!doc_.OnOpenDocument(path)) {
            return false;
        }
        // Set on every successful open, so that the bytes compared later all come from the same
        // shading.
        doc_.m_model.setFlag(FlatShading, false);
        return true;
    }

    test::ScratchDir dir_;
    CTessaryDoc doc_;
};

class EveryCommandOnEveryMesh : public HistoryTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EveryCommandOnEveryMesh, UndoAndRedoGiveBackTheSavedBytes) {
    const std::string path = test::sharedMeshPath(GetParam());
    if (!open(path)) {
        GTEST_SKIP() << "the reader refuses this file";
    }
    for (const MeshCommand& c : meshCommands()) {
        SCOPED_TRACE(c.name);
        // Opening again drops the last command's mesh and history, so each command starts from the
        // file and one Undo leads back to an unmodified document.
        ASSERT_TRUE(open(path));
        if (c.refusal(doc_) != Refusal::None ||
            (std::string(c.name) == "Decimate" && !doc_.decimateTargetInRange(doc_.mesh().faceCount() / 2 + 2))) {
            continue;
        }
        const std::string before = saved();
        const MeshKind kindBefore = doc_.m_model.meshKind;
        // Perturb draws random numbers, and the same seed is set again before the second run so
        // that both can give the same bytes.
        doc_.seedRandom(11);
        ASSERT_TRUE(c.run(doc_));
        expectValid("command");
        const std::string after = saved();
        const MeshKind kindAfter = doc_.m_model.meshKind;
        EXPECT_EQ(doc_.undoCommandName(), c.name);

        ASSERT_TRUE(doc_.undo());
        expectValid("undo");
        EXPECT_TRUE(saved() == before) << "Undo does not give back the bytes of before";
        EXPECT_EQ(doc_.m_model.meshKind, kindBefore);
        EXPECT_FALSE(doc_.IsModified());
        EXPECT_EQ(doc_.redoCommandName(), c.name);

        ASSERT_TRUE(doc_.redo());
        expectValid("redo");
        // The seed is not set again before this redo, so Perturb must come back with the numbers
        // it drew the first time.
        EXPECT_TRUE(saved() == after) << "Redo does not give back the bytes of after";
        EXPECT_EQ(doc_.m_model.meshKind, kindAfter);
        EXPECT_TRUE(doc_.IsModified());

        // The command once more on the restored mesh: the records' order decides its result.
        ASSERT_TRUE(doc_.undo());
        // Undo does not rewind the random numbers, so without this second seeding Perturb would
        // draw the next ones and give other bytes.
        doc_.seedRandom(11);
        ASSERT_TRUE(c.run(doc_));
        expectValid("command after undo");
        EXPECT_TRUE(saved() == after) << "the command gives other bytes after an Undo";
        EXPECT_EQ(doc_.redoRefusal(), Refusal::NothingToRedo);
    }
}

INSTANTIATE_TEST_SUITE_P(SampleMeshes, EveryCommandOnEveryMesh, ::testing::ValuesIn(kSampleMeshes),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             // gtest takes only letters, digits and underscores in a parameter
                             // name, so the extension is cut at the first dot and dashes are
                             // replaced: gv-cube.off becomes gv_cube. Two samples must not end up
                             // with the same name.
                             name = name.substr(0, name.find('.'));
                             for (char& ch : name) {
                                 if (ch == '-') {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

TEST_F(HistoryTest, StepsBackAndForthThroughSeveralCommands) {
    ASSERT_TRUE(open(test::sharedMeshPath("gv-octa.off")));
    // states[0] is the opened mesh and states[n] the mesh after n commands, so the loops below can
    // check each step by its index.
    std::vector<std::string> states{saved()};
    ASSERT_TRUE(doc_.subdivide(SubdivisionScheme::Loop));
    states.push_back(saved());
    ASSERT_TRUE(doc_.perturb(0.01));
    states.push_back(saved());
    ASSERT_TRUE(doc_.subdivide(SubdivisionScheme::CatmullClark));
    states.push_back(saved());
    EXPECT_EQ(doc_.undoCommandName(), "Catmull-Clark Subdivision");
    for (int i = 2; i >= 0; --i) {
        ASSERT_TRUE(doc_.undo());
        EXPECT_TRUE(saved() == states[static_cast<std::size_t>(i)]) << "undo to state " << i;
    }
    EXPECT_EQ(doc_.undoRefusal(), Refusal::NothingToUndo);
    EXPECT_FALSE(doc_.undo());
    EXPECT_EQ(doc_.m_model.meshKind, MeshKind::Triangles);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(doc_.redo());
        EXPECT_TRUE(saved() == states[static_cast<std::size_t>(i)]) << "redo to state " << i;
    }
    EXPECT_EQ(doc_.m_model.meshKind, MeshKind::Quads);
    EXPECT_EQ(doc_.redoRefusal(), Refusal::NothingToRedo);
    EXPECT_FALSE(doc_.redo());
    // A perturb after an undone perturb draws the next numbers, as a second perturb would.
    ASSERT_TRUE(doc_.undo());
    // This second Undo goes from state 2 to state 1, so the perturb below starts from the same
    // mesh as the first one and differs only in its random numbers.
    ASSERT_TRUE(doc_.undo());
    ASSERT_TRUE(doc_.perturb(0.01));
    EXPECT_FALSE(saved() == states[2]);
    EXPECT_FALSE(doc_.redo());
}

TEST_F(HistoryTest, TheModifiedFlagFollowsTheHistoryToTheStateLastSaved) {
    ASSERT_TRUE(open(test::sharedMeshPath("gv-icosa.off")));
    EXPECT_FALSE(doc_.IsModified());
    ASSERT_TRUE(doc_.subdivide(SubdivisionScheme::FourSplit));
    // The saved state moves from the opened mesh to this one. Later one Undo gets back to it and
    // clears the flag, and a second Undo goes on to the opened mesh, which now counts as modified.
    ASSERT_TRUE(doc_.DoSave(dir_.file("one.off")));
    EXPECT_FALSE(doc_.IsModified());
    ASSERT_TRUE(doc_.subdivide(SubdivisionScheme::Loop));
    EXPECT_TRUE(doc_.IsModified());
    ASSERT_TRUE(doc_.undo());
    EXPECT_FALSE(doc_.IsModified()) << "back at the saved state";
    EXPECT_TRUE(doc_.canUndo()) << "saving keeps the history";
    ASSERT_TRUE(doc_.undo());
    EXPECT_TRUE(doc_.IsModified()) << "before the saved state";
    ASSERT_TRUE(doc_.redo());
    EXPECT_FALSE(doc_.IsModified());
}

TEST_F(HistoryTest, OpenNewAndRevertClearTheHistory) {
    const std::string path = test::sharedMeshPath("gv-tetra.off");
    struct Case {
        const char* name;
        std::function<bool(CTessaryDoc&)> clear;
    };
    const Case cases[] = {
        {"open", [&](CTessaryDoc& d) { return d.OnOpenDocument(path); }},
        {"new", [](CTessaryDoc& d) { return d.OnNewDocument(); }},
        {"revert", [](CTessaryDoc& d) { return d.revert(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(open(path));
        ASSERT_TRUE(doc_.subdivide(SubdivisionScheme::Loop));
        ASSERT_TRUE(doc_.subdivide(SubdivisionScheme::Loop));
        // Two commands and one Undo leave one state on each side, so each case shows that both the
        // undo and the redo states are cleared.
        ASSERT_TRUE(doc_.undo());
        ASSERT_TRUE(doc_.canUndo());
        ASSERT_TRUE(doc_.canRedo());
        ASSERT_TRUE(k.clear(doc_));
        EXPECT_FALSE(doc_.canUndo());
        EXPECT_FALSE(doc_.canRedo());
        EXPECT_EQ(doc_.history().storedBytes(), 0u);
        EXPECT_FALSE(doc_.IsModified());
    }
    // An open that fails keeps the document, and its history with it.
    ASSERT_TRUE(doc_.OnOpenDocument(path));
    ASSERT_TRUE(doc_.subdivide(SubdivisionScheme::Loop));
    EXPECT_FALSE(doc_.OnOpenDocument(dir_.file("missing.off")));
    EXPECT_TRUE(doc_.canUndo());
}

TEST_F(HistoryTest, ACommandThatDoesNotRunKeepsNoStateAndLeavesTheRedoStates) {
    ASSERT_TRUE(open(test::sharedMeshPath("gv-octa.off")));
    // Normalize and Undo leave a redo state and nothing to undo, so it would show if the refused
    // command below stored a state or dropped the redo.
    ASSERT_TRUE(doc_.normalize());
    ASSERT_TRUE(doc_.undo());
    const std::string before = saved();
    // 1e39 is above the largest float, about 3.4e38. vertexToolRefusal takes no amount, so this
    // refusal comes only when perturb is called.
    EXPECT_FALSE(doc_.perturb(1e39));
    EXPECT_EQ(doc_.lastCommandRefusal(), Refusal::CoordinateOutOfRange);
    EXPECT_FALSE(doc_.canUndo());
    EXPECT_TRUE(doc_.canRedo());
    EXPECT_FALSE(doc_.IsModified());
    EXPECT_TRUE(saved() == before);
}

// With no Undo to come, each command packs nothing, gives the same bytes, and lets the
// history go once it has run; a refused command keeps what there was.
TEST_F(HistoryTest, WithoutHistoryWantedCommandsKeepNoStateAndGiveTheSameBytes) {
    const std::string path = test::sharedMeshPath("gv-octa.off");
    ASSERT_TRUE(open(path));
    ASSERT_TRUE(doc_.subdivide(SubdivisionScheme::Loop));
    doc_.seedRandom(5);
    ASSERT_TRUE(doc_.perturb(0.01));
    // The first pass records the bytes after perturb and after normalize with the history on. The
    // second pass repeats the same commands and seed and must reach both.
    const std::string kept = saved();
    ASSERT_TRUE(doc_.normalize());
    const std::string withHistory = saved();

    ASSERT_TRUE(open(path));
    ASSERT_TRUE(doc_.subdivide(SubdivisionScheme::Loop));
    doc_.seedRandom(5);
    ASSERT_TRUE(doc_.perturb(0.01));
    ASSERT_TRUE(doc_.undo());
    ASSERT_TRUE(doc_.canRedo());
    doc_.setHistoryWanted(false);
    EXPECT_FALSE(doc_.perturb(1e39));
    EXPECT_TRUE(doc_.canUndo());
    EXPECT_TRUE(doc_.canRedo());
    ASSERT_TRUE(doc_.redo());
    EXPECT_TRUE(saved() == kept);
    ASSERT_TRUE(doc_.normalize());
    expectValid("normalize");
    EXPECT_TRUE(saved() == withHistory);
    EXPECT_FALSE(doc_.canUndo());
    EXPECT_FALSE(doc_.canRedo());
    // historyOff tells of a state that did not fit the budget, not of a history that is not
    // wanted.
    EXPECT_FALSE(doc_.historyOff());
    EXPECT_EQ(doc_.history().storedBytes(), 0u);

    // Wanted again, the next command can be undone to the state before it.
    doc_.setHistoryWanted(true);
    ASSERT_TRUE(doc_.subdivide(SubdivisionScheme::FourSplit));
    ASSERT_TRUE(doc_.undo());
    EXPECT_TRUE(saved() == withHistory);
}

TEST_F(HistoryTest, KeepsToItsBudgetDroppingTheOldestStateFirst) {
    ASSERT_TRUE(open(test::sharedMeshPath("sphere966.off")));
    // The size of one packed state is measured here to set the budget. If it were 100 bytes, the
    // budget would be 150: one state fits, two at 200 do not.
    const std::uint64_t one = packMesh(doc_.mesh()).byteSize();
    // Room for one state of this mesh, not for two.
    doc_.setHistoryBudget(one + one / 2);
    ASSERT_TRUE(doc_.perturb(0.01));
    const std::string second = saved();
    ASSERT_TRUE(doc_.perturb(0.01));
    EXPECT_EQ(doc_.history().undoCount(), 1u);
    EXPECT_LE(doc_.history().storedBytes(), doc_.history().budget());
    ASSERT_TRUE(doc_.undo());
    EXPECT_TRUE(saved() == second);
    EXPECT_FALSE(doc_.canUndo()) << "the oldest state was dropped";
    EXPECT_TRUE(doc_.IsModified()) << "the saved state is gone from the history";
    ASSERT_TRUE(doc_.redo());
    EXPECT_LE(doc_.history().storedBytes(), doc_.history().budget());

    // A Loop step quadruples the mesh: its state no longer fits, so it runs without history
    // and the older states go, as they could not be reached past it.
    ASSERT_TRUE(doc_.subdivide(SubdivisionScheme::Loop));
    // The first Loop stores the sphere itself, which fits. This one would have to store a mesh
    // about four times that size, against a budget of one and a half.
    ASSERT_TRUE(doc_.subdivide(SubdivisionScheme::Loop));
    EXPECT_TRUE(doc_.historyOff());
    EXPECT_FALSE(doc_.canUndo());
    EXPECT_EQ(doc_.history().storedBytes(), 0u);
    expectValid("without history");

    // A smaller budget drops states at once; none at all turns the history off.
    ASSERT_TRUE(open(test::sharedMeshPath("sphere966.off")));
    doc_.setHistoryBudget(CommandHistory::defaultBudget());
    ASSERT_TRUE(doc_.perturb(0.01));
    ASSERT_TRUE(doc_.perturb(0.01));
    EXPECT_EQ(doc_.history().undoCount(), 2u);
    doc_.setHistoryBudget(doc_.history().storedBytes());
    EXPECT_EQ(doc_.history().undoCount(), 2u) << "states that fill the budget exactly all stay";
    doc_.setHistoryBudget(one + one / 2);
    EXPECT_EQ(doc_.history().undoCount(), 1u);
    doc_.setHistoryBudget(0);
    EXPECT_FALSE(doc_.canUndo());
    ASSERT_TRUE(doc_.normalize());
    EXPECT_TRUE(doc_.historyOff());
    EXPECT_FALSE(doc_.canUndo());
}

TEST_F(HistoryTest, AStoredStateIsSmallerThanTheLiveRecords) {
    ASSERT_TRUE(open(test::sharedMeshPath("cow.off")));
    // Puts exactly one state into the history, so storedBytes is the size of a single packed mesh.
    ASSERT_TRUE(doc_.normalize());
    const Mesh& m = doc_.mesh();
    const std::uint64_t live =
        meshRecordBytes(static_cast<std::uint64_t>(m.vertexCount()), static_cast<std::uint64_t>(m.halfEdgeCount()),
                        static_cast<std::uint64_t>(m.faceCount()));
    // About 54 bytes a face against 102: positions and links, the normals left to be computed.
    EXPECT_LT(doc_.history().storedBytes() * 3, live * 2);
}

}  // namespace
}  // namespace tessary
