// Cancelling a document operation part-way loses nothing: the command returns false, says it
// was cancelled, and leaves the document exactly as an untouched one (saved bytes, list order,
// bounds, kind, flags, modified flag, history), so that the next command gives the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "document/tessary_doc.h"
#include "io/output_file.h"
#include "support/recorded_progress.h"
#include "support/test_support.h"

namespace tessary {
namespace {

// Early, middle and late in a run: in the first pass, amid the rebuild, in the derived geometry.
const double kThresholds[] = {0.0, 0.2, 0.5, 0.8, 0.95};

// A named call that the tests can run on whichever document and Progress they choose; it passes on
// the bool the document returned.
struct Command {
    std::string name;
    std::function<bool(CTessaryDoc&, Progress&)> run;
};

// Lists one entry for each subdivision scheme and then the other mesh commands. Amounts that
// depend on the mesh, such as a third of its faces or a twentieth of its extent, are worked out
// when the command runs, so equal documents get equal arguments.
std::vector<Command> meshCommands() {
    std::vector<Command> commands;
    for (int s = 0; s < kSubdivisionSchemeCount; ++s) {
        // Captured by value below, because the closure runs long after this loop variable is gone.
        const auto scheme = static_cast<SubdivisionScheme>(s);
        commands.push_back({std::string(schemeName(scheme)),
                            [scheme](CTessaryDoc& d, Progress& p) { return d.subdivide(scheme, p); }});
    }
    commands.push_back(
        {"decimate", [](CTessaryDoc& d, Progress& p) { return d.decimate(d.mesh().faceCount() / 3, p); }});
    // The result depends on the random state of the document, which is why CancelTest::open seeds
    // it.
    commands.push_back({"perturb", [](CTessaryDoc& d, Progress& p) { return d.perturb(0.05 * d.largestExtent(), p); }});
    commands.push_back({"normalize", [](CTessaryDoc& d, Progress& p) { return d.normalize(p); }});
    commands.push_back({"transform", [](CTessaryDoc& d, Progress& p) {
                            return d.transform({0.5, 1.25, 0}, {-1, 0.75, 0.125}, {0.25, 0, 2}, {3, -1, 0.5}, p);
                        }});
    commands.push_back({"tessellate", [](CTessaryDoc& d, Progress& p) { return d.tessellate(p); }});
    commands.push_back(
        {"weld", [](CTessaryDoc& d, Progress& p) { return d.weldVertices(0.01 * d.largestExtent(), p); }});
    commands.push_back(
        {"remove unreferenced", [](CTessaryDoc& d, Progress& p) { return d.removeUnreferencedVertices(p); }});
    commands.push_back({"remove degenerate", [](CTessaryDoc& d, Progress& p) { return d.removeDegenerateFaces(p); }});
    commands.push_back(
        {"remove small pieces", [](CTessaryDoc& d, Progress& p) { return d.removeSmallComponents(50, p); }});
    commands.push_back({"orient", [](CTessaryDoc& d, Progress& p) { return d.orientFaces(p); }});
    commands.push_back({"fill holes", [](CTessaryDoc& d, Progress& p) { return d.fillHoles(100, p); }});
    commands.push_back({"smooth", [](CTessaryDoc& d, Progress& p) { return d.smooth(SmoothingMethod::Taubin, 5, p); }});
    commands.push_back({"make regular", [](CTessaryDoc& d, Progress& p) { return d.makeRegular(p); }});
    return commands;
}

// What a cancel must not change, beyond the saved bytes.
struct DocumentFacts {
    bool modified;
    // Counts only; a test that must know which commands the history holds compares their names as
    // well.
    std::size_t undoCount;
    std::size_t redoCount;
    MeshKind kind;
    MeshFlags flags;
    bool regular;
    bool closed;
    Vector3 boundsMin;
    Vector3 boundsMax;
    // Compared without tolerance. A floating-point sum depends on the order of its additions, so
    // one added up again in another order after a cancel could differ in its last bits.
    Vector3 positionSum;
    std::string pathName;

    // Takes copies, so the facts stay as they were while the document goes on changing. The values
    // are matched to the fields by position and must follow their order of declaration.
    static DocumentFacts of(const CTessaryDoc& d) {
        return {d.IsModified(),       d.history().undoCount(), d.history().redoCount(),
                d.m_model.meshKind,   d.m_meshFlags,           d.m_bRegular,
                d.m_bClosed,          d.mesh().boundsMin,      d.mesh().boundsMax,
                d.mesh().positionSum, d.GetPathName()};
    }
};

// Compares field by field, so that a failure names the fact that changed instead of only saying
// that two documents differ.
void expectSameFacts(const DocumentFacts& a, const DocumentFacts& b) {
    EXPECT_EQ(a.modified, b.modified);
    EXPECT_EQ(a.undoCount, b.undoCount);
    EXPECT_EQ(a.redoCount, b.redoCount);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.regular, b.regular);
    EXPECT_EQ(a.closed, b.closed);
    EXPECT_EQ(a.pathName, b.pathName);
    // The three vectors go through one loop, each component compared exactly.
    for (const auto& [x, y] : {std::pair{a.boundsMin, b.boundsMin}, std::pair{a.boundsMax, b.boundsMax},
                               std::pair{a.positionSum, b.positionSum}}) {
        EXPECT_EQ(x.x, y.x);
        EXPECT_EQ(x.y, y.y);
        EXPECT_EQ(x.z, y.z);
    }
}

// Helpers shared by the tests below. GoogleTest makes a new fixture for every test, so each has a
// scratch folder of its own.
class CancelTest : public ::testing::Test {
protected:
    // Brings a document to a repeatable start: the same mesh, the same shading flag and the same
    // random seed. ASSERT_TRUE leaves only this helper when it fails, not the test that called it.
    static void open(CTessaryDoc& d, const std::string& name) {
        ASSERT_TRUE(d.OnOpenDocument(test::sharedMeshPath(name))) << d.lastError();
        d.m_model.setFlag(FlatShading, false);  // Save writes the normals too
        // Opened documents then draw the same random numbers, without which perturb could not give
        // equal bytes on two of them.
        d.seedRandom(7);
    }
    // Save's bytes.
    std::string saved(CTessaryDoc& d) {
        // Each call overwrites the same file and reads it back at once. The file stays in the
        // scratch folder, where files() would list it.
        const std::string path = dir_.file("saved.off");
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(d.writeOffFile(path)) << d.lastError();
        return test::readFile(path);
    }
    // The stricter Consistent check applies only while the document calls its mesh regular;
    // otherwise the mesh is held to the Structural one. An empty string from the checker means
    // that nothing was found.
    void expectValid(const CTessaryDoc& d) {
        EXPECT_EQ(checkMeshInvariants(d.mesh(), d.m_bRegular ? MeshCheck::Consistent : MeshCheck::Structural),
                  std::string());
    }
    // The files of the scratch folder, to see that a cancel left no temporary one behind.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
            names.push_back(e.path().filename().string());
        }
        // A directory iterator gives no fixed order, so the names are sorted before two lists are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    test::ScratchDir dir_;
};

// The first of these meshes that the command takes: a closed triangle mesh, then quads.
const char* const kMeshes[] = {"sphere966.off", "gv-mushroom.off", "holes.off"};

// For each command, one untouched document supplies the bytes and facts before the command and the
// bytes after it. At every threshold a new document is cancelled, must match the first set, and
// must then run the command in full and match the second.
TEST_F(CancelTest, ACancelledMeshCommandLeavesTheDocumentAsAnUntouchedOne) {
    // With a history state to put back, and without one (a mesh too large for the budget).
    for (const bool history : {true, false}) {
        for (const Command& c : meshCommands()) {
            SCOPED_TRACE(c.name + (history ? "" : ", no history"));
            // The untouched document, opened as the cancelled ones are, and the bytes the
            // command gives on it: the same for every cancel point.
            CTessaryDoc untouched;
            // With a budget of zero there is no room for an undo state, so a cancelled command has
            // to restore the mesh without one.
            if (!history) {
                untouched.setHistoryBudget(0);
            }
            // Counts the meshes opened so far, the accepted one included. If a command refuses the
            // first and takes the second, this ends at 2, and every document to be cancelled opens
            // those same two.
            std::size_t meshes = 0;
            bool opened = false;
            while (!opened && meshes < std::size(kMeshes)) {
                const char* name = kMeshes[meshes++];
                open(untouched, name);
                // The command is tried on a second document, because a successful try changes the
                // mesh and untouched must still be as opened.
                CTessaryDoc probe;
                open(probe, name);
                opened = c.run(probe, noProgress());
            }
            ASSERT_TRUE(opened) << "no sample mesh takes the command";
            const std::string before = saved(untouched);
            // Taken before the command runs on untouched; after that line the document can no
            // longer serve as the reference for a cancel.
            const DocumentFacts facts = DocumentFacts::of(untouched);
            ASSERT_TRUE(c.run(untouched, noProgress()));
            const std::string after = saved(untouched);

            for (const double threshold : kThresholds) {
                SCOPED_TRACE("cancelled at " + std::to_string(threshold));
                CTessaryDoc doc;
                if (!history) {
                    doc.setHistoryBudget(0);
                }
                // Repeats the whole series of opens and not just the last, so that whatever a
                // document carries from one open to the next is the same as in untouched.
                for (std::size_t m = 0; m < meshes; ++m) {
                    open(doc, kMeshes[m]);
                }

                test::RecordedProgress cancel(threshold);
                EXPECT_FALSE(c.run(doc, cancel));
                EXPECT_TRUE(doc.lastCommandCancelled());
                // A cancel is not a refusal: it gives no reason and leaves no message to show.
                EXPECT_EQ(doc.lastCommandRefusal(), Refusal::None);
                EXPECT_EQ(doc.lastCommandMessage(), "");
                expectValid(doc);
                EXPECT_EQ(saved(doc), before);
                expectSameFacts(DocumentFacts::of(doc), facts);
                // Nothing was done, so there must be nothing to undo, even if a state had been
                // kept before the cancel arrived.
                EXPECT_FALSE(doc.canUndo());
                // This holds in the round with a zero budget too: a cancelled command must not
                // turn the history off.
                EXPECT_FALSE(doc.historyOff());

                // The next command: the same bytes as on the untouched document.
                ASSERT_TRUE(c.run(doc, noProgress()));
                EXPECT_FALSE(doc.lastCommandCancelled());
                expectValid(doc);
                // For perturb this also shows that the random state was put back: had the
                // cancelled run used up numbers, the second run would draw different ones.
                EXPECT_EQ(saved(doc), after);
            }
        }
    }
}

TEST_F(CancelTest, ACancelAfterACommandKeepsItsHistoryAndModifiedFlag) {
    CTessaryDoc doc;
    open(doc, "sphere966.off");
    const std::string original = saved(doc);
    ASSERT_TRUE(doc.subdivide(SubdivisionScheme::Loop));
    // Room for the state kept, not for the larger one the next command would keep: the history
    // is given up only if that command runs.
    doc.setHistoryBudget(doc.history().storedBytes() + 1);
    // The reference is the subdivided mesh and not the opened one, so a cancel that fell back too
    // far, to the file's mesh, would be caught.
    const std::string afterLoop = saved(doc);
    const DocumentFacts facts = DocumentFacts::of(doc);

    test::RecordedProgress cancel(0.5);
    EXPECT_FALSE(doc.decimate(doc.mesh().faceCount() / 4, cancel));
    EXPECT_TRUE(doc.lastCommandCancelled());
    expectValid(doc);
    EXPECT_EQ(saved(doc), afterLoop);
    expectSameFacts(DocumentFacts::of(doc), facts);
    // The newest entry is still the subdivision, so the cancelled decimation left none of its own
    // on top.
    EXPECT_EQ(doc.undoCommandName(), "Loop Subdivision");
    EXPECT_FALSE(doc.historyOff());

    // The kept state must still be usable and not merely counted: undoing it gives the opened mesh
    // and clears the modified flag.
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(saved(doc), original);
    EXPECT_FALSE(doc.IsModified());
}

// Two commands are run first. The undo case starts with both to undo; the redo case steps back
// once, leaving one entry on each side. After the cancel the whole history is walked to both ends.
TEST_F(CancelTest, ACancelledUndoOrRedoLeavesTheStateAsBeforeIt) {
    for (const bool forward : {false, true}) {
        for (const double threshold : kThresholds) {
            SCOPED_TRACE(std::string(forward ? "redo" : "undo") + " cancelled at " + std::to_string(threshold));
            CTessaryDoc doc;
            open(doc, "sphere966.off");
            const std::string original = saved(doc);
            ASSERT_TRUE(doc.subdivide(SubdivisionScheme::Loop));
            ASSERT_TRUE(doc.decimate(doc.mesh().faceCount() / 2));
            const std::string afterDecimate = saved(doc);
            if (forward) {
                ASSERT_TRUE(doc.undo());
            }
            const std::string before = saved(doc);
            const DocumentFacts facts = DocumentFacts::of(doc);
            // The names are compared besides the counts, since an entry replaced by another would
            // leave the counts the same.
            const std::string undoName = doc.undoCommandName();
            const std::string redoName = doc.redoCommandName();

            test::RecordedProgress cancel(threshold);
            EXPECT_FALSE(forward ? doc.redo(cancel) : doc.undo(cancel));
            EXPECT_TRUE(doc.lastCommandCancelled());
            // At least one report must have been made, so the cancel reached the step through its
            // Progress, even at threshold 0.
            EXPECT_FALSE(cancel.reports.empty());
            expectValid(doc);
            EXPECT_EQ(saved(doc), before);
            expectSameFacts(DocumentFacts::of(doc), facts);
            EXPECT_EQ(doc.undoCommandName(), undoName);
            EXPECT_EQ(doc.redoCommandName(), redoName);

            // The history still leads both ways to the very bytes it held.
            if (forward) {
                ASSERT_TRUE(doc.redo());
                EXPECT_EQ(saved(doc), afterDecimate);
            }
            // Both cases are now at the decimated mesh, the redo case because of the step just
            // above, so two undos lead to the opened mesh in either.
            ASSERT_TRUE(doc.undo());
            ASSERT_TRUE(doc.undo());
            expectValid(doc);
            EXPECT_EQ(saved(doc), original);
            EXPECT_FALSE(doc.IsModified());
            ASSERT_TRUE(doc.redo());
            ASSERT_TRUE(doc.redo());
            EXPECT_EQ(saved(doc), afterDecimate);
        }
    }
}

TEST_F(CancelTest, ACancelledOpenKeepsTheDocumentThatWasOpen) {
    // The same mesh in every format the reader takes.
    CTessaryDoc source;
    open(source, "fandisk.off");
    // The exports below fill entries 1 to 4 by position, so the order of this list and of those
    // calls must agree. Entry 0 is the sample file itself.
    const std::vector<std::string> inputs = {test::sharedMeshPath("fandisk.off"), dir_.file("in.stl"),
                                             dir_.file("in-ascii.stl"), dir_.file("in.ply"), dir_.file("in.obj")};
    ASSERT_TRUE(source.exportStlBinary(inputs[1]));
    ASSERT_TRUE(source.exportStlAscii(inputs[2]));
    ASSERT_TRUE(source.exportPly(inputs[3]));
    ASSERT_TRUE(source.exportObj(inputs[4]));

    for (const std::string& input : inputs) {
        for (const double threshold : kThresholds) {
            SCOPED_TRACE(input + " cancelled at " + std::to_string(threshold));
            CTessaryDoc doc;
            open(doc, "sphere966.off");
            ASSERT_TRUE(doc.subdivide(SubdivisionScheme::Loop));  // modified, with history
            const std::string before = saved(doc);
            const DocumentFacts facts = DocumentFacts::of(doc);

            test::RecordedProgress cancel(threshold);
            EXPECT_FALSE(doc.open(input, cancel));
            EXPECT_TRUE(doc.lastCommandCancelled());
            expectValid(doc);
            EXPECT_EQ(saved(doc), before);
            expectSameFacts(DocumentFacts::of(doc), facts);
            EXPECT_TRUE(doc.m_bHasMesh);

            // The same Progress is used for a second attempt, so its cancelled state has to be
            // cleared first.
            cancel.reset();
            // Reading without opening is a separate way in and must keep the old mesh just as
            // well.
            EXPECT_FALSE(doc.readMeshFile(input, cancel));
            EXPECT_TRUE(doc.lastCommandCancelled());
            EXPECT_EQ(saved(doc), before);

            // Once it reads, it is as if the cancelled attempts had never been.
            ASSERT_TRUE(doc.OnOpenDocument(input)) << doc.lastError();
            EXPECT_FALSE(doc.lastCommandCancelled());
            CTessaryDoc fresh;
            ASSERT_TRUE(fresh.OnOpenDocument(input));
            // These two were opened without the open() helper, so flat shading is switched off
            // here for both, to have the normals in the comparison.
            doc.m_model.setFlag(FlatShading, false);
            fresh.m_model.setFlag(FlatShading, false);
            EXPECT_EQ(saved(doc), saved(fresh));
        }
    }
}

TEST_F(CancelTest, ACancelledRevertKeepsTheEditedMeshAndItsHistory) {
    CTessaryDoc doc;
    open(doc, "sphere966.off");
    ASSERT_TRUE(doc.subdivide(SubdivisionScheme::Butterfly));
    const std::string edited = saved(doc);
    const DocumentFacts facts = DocumentFacts::of(doc);
    test::RecordedProgress cancel(0.5);
    EXPECT_FALSE(doc.revert(cancel));
    EXPECT_TRUE(doc.lastCommandCancelled());
    EXPECT_EQ(saved(doc), edited);
    expectSameFacts(DocumentFacts::of(doc), facts);
    // The file can still be read again, so after a cancelled revert the user can ask for it once
    // more.
    EXPECT_TRUE(doc.canRevert());
}

TEST_F(CancelTest, ACancelledSaveOrExportLeavesTheOldFileAndNoTemporary) {
    // All writers aim at one file name, so the same checks on the folder and on the old bytes
    // serve every format.
    const std::vector<Command> writes = {
        {"save", [this](CTessaryDoc& d, Progress& p) { return d.save(dir_.file("target"), p); }},
        {"stl", [this](CTessaryDoc& d, Progress& p) { return d.exportStlBinary(dir_.file("target"), p); }},
        {"stl ascii", [this](CTessaryDoc& d, Progress& p) { return d.exportStlAscii(dir_.file("target"), p); }},
        {"ply", [this](CTessaryDoc& d, Progress& p) { return d.exportPly(dir_.file("target"), p); }},
        {"obj", [this](CTessaryDoc& d, Progress& p) { return d.exportObj(dir_.file("target"), p); }},
        {"points", [this](CTessaryDoc& d, Progress& p) { return d.exportPoints(dir_.file("target"), p); }},
    };
    const std::string oldBytes = "the file that was there\n";
    // Through an unnamed temporary, and through the named one of file systems without them.
    for (const bool named : {false, true}) {
        // Set on the class and not on a document, so it holds for all later writes until it is set
        // again at the end of the test.
        OutputFile::preferNamedTemporaries(named);
        for (const Command& w : writes) {
            for (const bool existing : {true, false}) {
                for (const double threshold : kThresholds) {
                    SCOPED_TRACE(w.name + (existing ? " over a file" : " to a new file") + " at " +
                                 std::to_string(threshold) + (named ? ", named temporary" : ""));
                    // Clears what the previous round left; removing a file that is not there is no
                    // error.
                    std::filesystem::remove(dir_.file("target"));
                    if (existing) {
                        test::writeFile(dir_.file("target"), oldBytes);
                    }
                    // Taken after the target is set up. Without an old file the list lacks
                    // "target", so the comparison after the cancel also shows that no partial file
                    // was created.
                    const std::vector<std::string> filesBefore = files();
                    CTessaryDoc doc;
                    open(doc, "sphere966.off");
                    ASSERT_TRUE(doc.subdivide(SubdivisionScheme::Loop));
                    const DocumentFacts facts = DocumentFacts::of(doc);
                    // A cancel is not an error, so the text of the last one must stay as it was.
                    const std::string error = doc.lastError();

                    test::RecordedProgress cancel(threshold);
                    EXPECT_FALSE(w.run(doc, cancel));
                    EXPECT_TRUE(doc.lastCommandCancelled());
                    EXPECT_EQ(files(), filesBefore);
                    if (existing) {
                        EXPECT_EQ(test::readFile(dir_.file("target")), oldBytes);
                    }
                    expectSameFacts(DocumentFacts::of(doc), facts);
                    EXPECT_EQ(doc.lastError(), error);
                    std::filesystem::remove(dir_.file("saved.off"));
                }
            }
        }
    }
    OutputFile::preferNamedTemporaries(false);
}

// A Progress that holds the operation at its first report until another thread has cancelled.
class HeldAtFirstReport final : public Progress {
public:
    // Written by the thread that runs the command and read by the one that cancels, hence atomic.
    std::atomic<bool> started{false};

protected:
    void onProgress(double) override {
        // Must come before the wait: the other thread cancels only after seeing this flag, so
        // setting it later would leave both waiting for ever. Once the cancel is requested,
        // further reports pass straight through.
        started.store(true);
        while (!cancelRequested()) {
            std::this_thread::yield();
        }
    }
};

TEST_F(CancelTest, ACancelFromAnotherThreadStopsTheCommand) {
    CTessaryDoc untouched;
    CTessaryDoc doc;
    open(untouched, "sphere966.off");
    open(doc, "sphere966.off");
    HeldAtFirstReport progress;
    // Waits for the first report before it cancels, so the request always arrives while the
    // command is running and never before it starts. The closure holds progress by reference,
    // which therefore has to outlive the thread.
    std::thread canceller([&] {
        while (!progress.started.load()) {
            std::this_thread::yield();
        }
        progress.requestCancel();
    });
    // The result is kept and checked only after the join, because a thread destroyed while still
    // joinable ends the program.
    const bool ran = doc.subdivide(SubdivisionScheme::CatmullClark, progress);
    canceller.join();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(doc.lastCommandCancelled());
    expectValid(doc);
    // Both calls use one file name, but each reads its bytes back before the other begins, so they
    // do not mix.
    EXPECT_EQ(saved(doc), saved(untouched));
    expectSameFacts(DocumentFacts::of(doc), DocumentFacts::of(untouched));
}

TEST_F(CancelTest, AWholeRunReportsAFewHundredTimes) {
    CTessaryDoc doc;
    open(doc, "fandisk.off");
    // Progress ends at 1, so a threshold of 2 is never reached: this one records the reports and
    // lets the command finish.
    test::RecordedProgress never(2.0);
    ASSERT_TRUE(doc.subdivide(SubdivisionScheme::CatmullClark, never));
    // Too few reports would leave long stretches in which a cancel goes unnoticed; the upper limit
    // keeps their number from growing with every face handled.
    EXPECT_GT(never.reports.size(), 50U);
    EXPECT_LE(never.reports.size(), 600U);
    EXPECT_DOUBLE_EQ(never.fraction(), 1.0);
}

}  // namespace
}  // namespace tessary
