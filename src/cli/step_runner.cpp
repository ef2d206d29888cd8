/*
 * Runs a parsed command line against one document: opens the input, carries out the steps in order
 * and turns the outcome of each into an exit status. The first step that does not end in ExitOk
 * ends the run, and its status becomes the result. Each step passes through the same frame: the
 * progress is begun, the signal is checked, the document's command is run, and the progress line
 * is ended. A signal handler can set the shared signal number and cancel flag at any moment, so
 * the order in which they are reset and read matters.
 */
#include "cli/step_runner.h"

#include <csignal>
#include <ostream>

#include "document/history_settings.h"
#include "document/mesh_info.h"

namespace tessary::cli {

namespace {

// Names the step in messages much as it was typed, for example "--subdivide loop". Numbers are
// added just for the kinds listed; a step that carries a real number or a matrix, such as a weld
// or a transform, shows its option alone.
std::string describe(const Step& s) {
    switch (s.kind) {
        case StepKind::Subdivide:
            return s.option + " " + std::string(schemeName(s.scheme));
        case StepKind::Decimate:
        case StepKind::Seed:
        case StepKind::HistoryMb:
        case StepKind::RemoveSmallComponents:
        case StepKind::FillHoles:
            return s.option + " " + std::to_string(s.integer);
        // A smoothing step has no file, so path carries the method's word here; with a count of 10
        // the text reads like "--smooth laplacian 10".
        case StepKind::SmoothMesh:
            return s.option + " " + s.path + " " + std::to_string(s.integer);
        default:
            return s.path.empty() ? s.option : s.option + " " + s.path;
    }
}

// The step's line on standard error; empty for the steps too quick to need one.
std::string progressLabel(const Step& s) {
    // An empty label is meaningful: StepProgress draws no line for it, yet the step is still begun
    // and can still be cancelled.
    switch (s.kind) {
        case StepKind::Save:
            return "saving " + s.path;
        case StepKind::ExportStl:
        case StepKind::ExportStlAscii:
        case StepKind::ExportPly:
        case StepKind::ExportObj:
        case StepKind::ExportPoints:
        case StepKind::ExportThreeMf:
            return "exporting " + s.path;
        case StepKind::Subdivide: {
            std::string name = subdivisionCommandName(s.scheme);
            // Lowers ASCII letters by arithmetic, so the result does not depend on the locale: 'L'
            // - 'A' + 'a' gives 'l'. Spaces and other characters pass unchanged.
            for (char& c : name) {
                c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            }
            return name;
        }
        case StepKind::Decimate:
            return "decimation";
        case StepKind::Perturb:
            return "perturb";
        case StepKind::Normalize:
            return "normalize";
        case StepKind::Transform:
            return "transform";
        case StepKind::Tessellate:
            return "tessellation";
        case StepKind::Stats:
            return "measuring";

        case StepKind::Weld:
            return "weld vertices";
        case StepKind::RemoveUnreferenced:
            return "remove unreferenced vertices";
        case StepKind::RemoveDegenerate:
            return "remove degenerate faces";
        case StepKind::RemoveSmallComponents:
            return "remove small pieces";
        case StepKind::Orient:
            return "orient faces";
        case StepKind::FillHoles:
            return "fill holes";
        case StepKind::SmoothMesh:
            return s.path + " smoothing";
        case StepKind::MakeRegular:
            return "make regular";
        default:
            return "";
    }
}

const char* signalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "a signal";
    }
}

// The values arrive from meshInfoText as finished text; this function fixes just the labels, their
// order and one entry per line.
void printInfo(const CTessaryDoc& doc, std::ostream& out) {
    const MeshInfoText t = meshInfoText(doc);
    out << "Vertices: " << t.vertices << '\n'
        << "Faces: " << t.faces << '\n'
        << "Edges: " << t.edges << '\n'
        << "Min Corner: " << t.minCorner << '\n'
        << "Max Corner: " << t.maxCorner << '\n'
        << "Center: " << t.center << '\n'
        << "Centroid: " << t.centroid << '\n'
        << "Kind: " << t.kind << '\n'
        << "Closed: " << t.closed << '\n'
        << "Regular: " << t.regular << '\n';
}

// Holds what the steps share: the document, the two output streams, the optional picture renderer
// and the run's control. Public calls return an exit status, and messages are written here, so the
// caller has only to pass the status on.
class Runner {
public:
    Runner(CTessaryDoc& doc, std::ostream& out, std::ostream& err, SnapshotRenderer renderer, RunControl control)
        : doc_(doc), out_(out), err_(err), snapshot_(renderer), control_(control) {
        // Scripts compare what the command line writes byte for byte: its PLY and OBJ stay
        // the shape alone, as they always were.
        doc_.setExportsColors(false);
    }

    // The signal that stopped the run, or 0.
    int signal() const { return control_.signal != nullptr ? control_.signal->load() : 0; }

    // "tessary-cli: --subdivide loop: stopped by SIGINT"
    int stopped(const std::string& what) {
        // Results already printed are flushed first, so that they come out ahead of the message
        // when both streams go to the same place.
        out_.flush();
        err_ << "tessary-cli: " << what << ": stopped by " << signalName(signal()) << '\n';
        // The signal's number is added to the base, so the status tells which signal it was:
        // SIGINT, 2 on POSIX systems, gives ExitBySignal + 2. The caller in main relies on such a
        // status being greater than ExitBySignal.
        return ExitBySignal + signal();
    }

    // Opens INPUT as the first step.
    int open(const std::string& input) {
        // Beginning a step forgets a pending cancel, so the signal must be read after it. The
        // handler stores the number before it cancels, and the number is never cleared: a signal
        // from before the reset is caught by this check, and a later one leaves its cancel
        // standing for the reader to notice.
        beginStep("reading " + input);
        if (signal() != 0) {
            endStep(false);
            return stopped(input);
        }
        const bool opened = doc_.open(input, progress());
        // The progress line is ended before any error is written, otherwise the message would
        // continue on the half-drawn line.
        endStep(opened);
        if (!opened) {
            if (doc_.lastCommandCancelled()) {
                return stopped(input);
            }
            err_ << "tessary-cli: " << doc_.lastError() << '\n';
            return ExitUnreadableInput;
        }
        return ExitOk;
    }

    // Runs one step inside the progress frame. Call it after open has succeeded, since the steps
    // work on the document that open filled.
    int runStep(const Step& s) {
        const std::string label = progressLabel(s);
        // Called for silent steps too, because it also clears the previous step's progress. As in
        // open, the signal check has to follow it, or a signal arriving between the two could lose
        // its cancel unnoticed.
        beginStep(label);
        // A signal taken since the last step stops the run before this one begins.
        if (signal() != 0) {
            endStep(false);
            return stopped(describe(s));
        }
        const int status = run(s);
        // Just a step that ended in ExitOk is drawn as 100%. After a cancel the line has already
        // been ended by interrupted, and this second call then writes nothing.
        endStep(status == ExitOk);
        return status;
    }

private:
    void beginStep(const std::string& label) {
        if (control_.progress != nullptr) {
            // Only the steps that report get a line; the others run silent but stoppable.
            control_.progress->beginStep(label);
        }
    }
    // What every step reports to, and is stopped through.
    Progress& progress() const { return control_.progress != nullptr ? *control_.progress : noProgress(); }
    void endStep(bool completed) {
        if (control_.progress != nullptr) {
            control_.progress->endStep(completed);
        }
    }

    // Maps each kind to its document call. The refusal is an argument, so it is worked out before
    // command or exportWith can call the lambda; the lambdas capture by reference, which holds
    // because they are called before those helpers return.
    int run(const Step& s) {
        switch (s.kind) {
            case StepKind::Smooth:
                doc_.m_model.setFlag(FlatShading, false);
                return ExitOk;
            case StepKind::Flat:
                doc_.m_model.setFlag(FlatShading, true);
                return ExitOk;
            case StepKind::Info:
                printInfo(doc_, out_);
                return ExitOk;
            case StepKind::Save:
                return exportWith(s, doc_.saveRefusal(), [&] { return doc_.save(s.path, progress()); });
            case StepKind::ExportStl:
                return exportWith(s, doc_.stlExportRefusal(), [&] { return doc_.exportStlBinary(s.path, progress()); });
            case StepKind::ExportStlAscii:
                return exportWith(s, doc_.stlExportRefusal(), [&] { return doc_.exportStlAscii(s.path, progress()); });
            case StepKind::ExportPly:
                return exportWith(s, doc_.meshExportRefusal(), [&] { return doc_.exportPly(s.path, progress()); });
            case StepKind::ExportObj:
                return exportWith(s, doc_.meshExportRefusal(), [&] { return doc_.exportObj(s.path, progress()); });
            case StepKind::ExportPoints:
                return exportWith(s, doc_.meshExportRefusal(), [&] { return doc_.exportPoints(s.path, progress()); });
            case StepKind::ExportThreeMf:
                return exportWith(s, doc_.meshExportRefusal(), [&] { return doc_.exportThreeMf(s.path, progress()); });
            case StepKind::Subdivide:
                return command(s, doc_.subdivideRefusal(s.scheme),
                               [&] { return doc_.subdivide(s.scheme, progress()); });
            case StepKind::Decimate: {
                // The target's range is checked only when nothing else refuses the decimation, so
                // a more basic reason is reported in preference to a bad target.
                Refusal r = doc_.decimateRefusal();
                if (r == Refusal::None && !doc_.decimateTargetInRange(static_cast<int>(s.integer))) {
                    r = Refusal::TargetOutOfRange;
                }
                return command(s, r, [&] { return doc_.decimate(static_cast<int>(s.integer), progress()); });
            }
            case StepKind::Perturb:
                return command(s, doc_.vertexToolRefusal(), [&] { return doc_.perturb(s.real, progress()); });
            case StepKind::Seed:
                // The cast keeps the low 32 bits of the number, so 4294967297 would seed the same
                // sequence as 1.
                doc_.seedRandom(static_cast<std::uint32_t>(s.integer));
                return ExitOk;
            case StepKind::Normalize:
                return command(s, doc_.vertexToolRefusal(), [&] { return doc_.normalize(progress()); });
            case StepKind::Transform: {
                // The first nine numbers go in as three rows and the last three as the
                // translation. Moving by 5 along x is thus 1 0 0 0 1 0 0 0 1 5 0 0, with the 5 in
                // m[9].
                const auto& m = s.matrix;
                return command(s, doc_.vertexToolRefusal(), [&] {
                    return doc_.transform({m[0], m[1], m[2]}, {m[3], m[4], m[5]}, {m[6], m[7], m[8]},
                                          {m[9], m[10], m[11]}, progress());
                });
            }
            case StepKind::Tessellate:
                return command(s, doc_.tessellateRefusal(), [&] { return doc_.tessellate(progress()); });
            case StepKind::Snapshot:
                return snapshot(s);
            case StepKind::Undo:
                return command(s, doc_.undoRefusal(), [&] { return doc_.undo(progress()); });
            case StepKind::Redo:
                return command(s, doc_.redoRefusal(), [&] { return doc_.redo(progress()); });
            case StepKind::HistoryMb:
                doc_.setHistoryBudget(historyBudgetBytes(static_cast<int>(s.integer)));
                return ExitOk;
            case StepKind::Stats:
                return printStats(s);

            case StepKind::Weld:
                return command(s, doc_.repairRefusal(), [&] { return doc_.weldVertices(s.real, progress()); });
            case StepKind::RemoveUnreferenced:
                return command(s, doc_.repairRefusal(), [&] { return doc_.removeUnreferencedVertices(progress()); });
            case StepKind::RemoveDegenerate:
                return command(s, doc_.repairRefusal(), [&] { return doc_.removeDegenerateFaces(progress()); });
            case StepKind::RemoveSmallComponents:
                return command(s, doc_.repairRefusal(),
                               [&] { return doc_.removeSmallComponents(static_cast<int>(s.integer), progress()); });
            case StepKind::Orient:
                return command(s, doc_.repairRefusal(), [&] { return doc_.orientFaces(progress()); });
            case StepKind::FillHoles:
                return command(s, doc_.fillHolesRefusal(),
                               [&] { return doc_.fillHoles(static_cast<int>(s.integer), progress()); });
            case StepKind::SmoothMesh:
                return command(s, doc_.repairRefusal(),
                               [&] { return doc_.smooth(s.smoothing, static_cast<int>(s.integer), progress()); });
            case StepKind::MakeRegular:
                return command(s, doc_.repairRefusal(), [&] { return doc_.makeRegular(progress()); });
        }
        // The switch has no default, so a compiler can warn when a new StepKind lacks a case.
        // Without one, such a step would end here and count as done.
        return ExitOk;
    }

private:
    int refused(const Step& s, Refusal r) {
        err_ << "tessary-cli: " << describe(s) << ": refused: " << refusalText(r) << '\n';
        return ExitRefused;
    }

    // A step this build cannot run (no picture renderer), or a command that did not run
    // although nothing refused it.
    int notAvailable(const Step& s) {
        err_ << "tessary-cli: " << describe(s) << ": not available\n";
        return ExitUsage;
    }

    // Common path of the commands that change the document. An early refusal means f is never
    // called; otherwise a false result is explained by asking the document, from the most specific
    // reason to the least. It relies on the command message having been cleared before the step,
    // or an old note would be taken for this one's.
    template <typename F>
    int command(const Step& s, Refusal r, F&& f) {
        if (r != Refusal::None) {
            return refused(s, r);
        }
        if (!f()) {
            // Asked first, so that a stopped run returns the signal's status and not that of a
            // refusal.
            if (doc_.lastCommandCancelled()) {
                return interrupted(s);
            }
            // Some refusals are known only once the result is: a coordinate out of range, or
            // a result that cannot fit in memory.
            const Refusal late = doc_.lastCommandRefusal();
            if (late != Refusal::None) {
                return refused(s, late);
            }
            if (!doc_.lastCommandMessage().empty()) {
                err_ << "tessary-cli: " << describe(s) << ": " << doc_.lastCommandMessage() << '\n';
                return ExitRefused;
            }
            return notAvailable(s);
        }
        // A note does not make the step fail: it goes to standard error, and the following steps
        // still run.
        if (!doc_.lastCommandMessage().empty()) {
            // It ran, but not all the way (a decimation that stopped above its target).
            err_ << "tessary-cli: " << describe(s) << ": " << doc_.lastCommandMessage() << '\n';
        }
        return ExitOk;
    }

    // Counterpart of command for steps that write a file: a refusal still gives ExitRefused, but a
    // failure while writing gives ExitWriteFailed with the document's last error.
    template <typename F>
    int exportWith(const Step& s, Refusal r, F&& f) {
        if (r != Refusal::None) {
            return refused(s, r);
        }
        return written(s, f());
    }

    int written(const Step& s, bool ok) {
        if (ok) {
            if (!doc_.lastCommandMessage().empty()) {
                err_ << "tessary-cli: " << describe(s) << ": " << doc_.lastCommandMessage() << '\n';
            }
            return ExitOk;
        }
        if (doc_.lastCommandCancelled()) {
            return interrupted(s);
        }
        err_ << "tessary-cli: " << describe(s) << ": " << doc_.lastError() << '\n';
        return ExitWriteFailed;
    }

    int snapshot(const Step& s) {
        // Null when the program was built without the snapshot renderer; the step is then reported
        // as not available and ends the run.
        if (snapshot_ == nullptr) {
            return notAvailable(s);
        }
        std::string error;
        // The renderer gets no progress, so a signal during the drawing is acted on only when the
        // next step begins, or after the last one. A width or height of 0 makes it use its default
        // size.
        if (!snapshot_(doc_, s.path, s.width, s.height, error)) {
            err_ << "tessary-cli: " << describe(s) << ": " << error << '\n';
            return ExitWriteFailed;
        }
        return ExitOk;
    }

    int printStats(const Step& s) {
        try {
            // meshStats reports a cancel by throwing, unlike the commands that return false. It is
            // evaluated before its text reaches the stream, so a cancelled measurement prints
            // nothing.
            out_ << meshStatsText(meshStats(doc_, progress())) << "Colors: " << meshColorsName(doc_.mesh()) << '\n';
        } catch (const OperationCancelled&) {
            return interrupted(s);
        }
        return ExitOk;
    }

    // The step was cancelled part-way; the caller ends its line first.
    int interrupted(const Step& s) {
        endStep(false);
        return stopped(describe(s));
    }

    // The document and both streams are borrowed and must outlive the runner, which lives only as
    // long as one runCommandLine call.
    CTessaryDoc& doc_;
    std::ostream& out_;
    std::ostream& err_;
    SnapshotRenderer snapshot_;
    // Either pointer inside may be null: without a progress the steps report to noProgress(), and
    // without a signal the run counts as never stopped.
    RunControl control_;
};

}  // namespace

int runCommandLine(CTessaryDoc& doc, const CommandLine& cl, std::ostream& out, std::ostream& err,
                   SnapshotRenderer snapshot, RunControl control) {
    Runner runner(doc, out, err, snapshot, control);
    // Must follow the runner's construction, which turns colours off; the other way round,
    // --colors would have no effect.
    doc.setExportsColors(cl.colors);
    if (const int status = runner.open(cl.input); status != ExitOk) {
        return status;
    }
    doc.hideWireframeForLargeMesh();
    // The run knows its steps: past the last --undo or --redo, no command's state is ever
    // asked for again, and none is packed.
    std::size_t historyEnd = 0;
    // Finds the index just past the last undo or redo. For subdivide, undo, decimate it is 2, so
    // history is wanted for steps 0 and 1 and not for the decimation; with neither undo nor redo
    // it stays 0 and history is never wanted.
    for (std::size_t i = 0; i < cl.steps.size(); ++i) {
        if (cl.steps[i].kind == StepKind::Undo || cl.steps[i].kind == StepKind::Redo) {
            historyEnd = i + 1;
        }
    }
    for (std::size_t i = 0; i < cl.steps.size(); ++i) {
        doc.setHistoryWanted(i < historyEnd);
        doc.clearCommandMessage();  // each step says only its own note
        const int status = runner.runStep(cl.steps[i]);
        // Later steps are skipped, but files written by earlier ones stay in place.
        if (status != ExitOk) {
            out.flush();
            return status;
        }
    }
    out.flush();
    // A signal after the last step's last check point: every step ran, but the run was asked
    // to stop, and says so.
    if (runner.signal() != 0) {
        err << "tessary-cli: stopped by " << signalName(runner.signal()) << " after the last step\n";
        return ExitBySignal + runner.signal();
    }
    return ExitOk;
}

}  // namespace tessary::cli
