#include "cli/step_runner.h"

#include <ostream>

#include "document/history_settings.h"
#include "document/mesh_info.h"

namespace tessary::cli {

namespace {

std::string describe(const Step& s) {
    switch (s.kind) {
        case StepKind::Subdivide:
            return s.option + " " + std::string(schemeName(s.scheme));
        case StepKind::Decimate:
        case StepKind::Seed:
        case StepKind::HistoryMb:
            return s.option + " " + std::to_string(s.integer);
        default:
            return s.path.empty() ? s.option : s.option + " " + s.path;
    }
}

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

class Runner {
public:
    Runner(CTessaryDoc& doc, std::ostream& out, std::ostream& err, SnapshotRenderer renderer)
        : doc_(doc), out_(out), err_(err), snapshot_(renderer) {}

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
                return exportWith(s, doc_.saveRefusal(), [&] { return doc_.DoSave(s.path); });
            case StepKind::ExportStl:
                return exportWith(s, doc_.stlExportRefusal(), [&] { return doc_.exportStlBinary(s.path); });
            case StepKind::ExportStlAscii:
                return exportWith(s, doc_.stlExportRefusal(), [&] { return doc_.exportStlAscii(s.path); });
            case StepKind::ExportPly:
                return exportWith(s, doc_.meshExportRefusal(), [&] { return doc_.exportPly(s.path); });
            case StepKind::ExportObj:
                return exportWith(s, doc_.meshExportRefusal(), [&] { return doc_.exportObj(s.path); });
            case StepKind::ExportPoints:
                return exportWith(s, doc_.meshExportRefusal(), [&] { return doc_.exportPoints(s.path); });
            case StepKind::Subdivide:
                return command(s, doc_.subdivideRefusal(s.scheme), [&] { return doc_.subdivide(s.scheme); });
            case StepKind::Decimate: {
                Refusal r = doc_.decimateRefusal();
                if (r == Refusal::None && !doc_.decimateTargetInRange(static_cast<int>(s.integer))) {
                    r = Refusal::TargetOutOfRange;
                }
                return command(s, r, [&] { return doc_.decimate(static_cast<int>(s.integer)); });
            }
            case StepKind::Perturb:
                return command(s, doc_.vertexToolRefusal(), [&] { return doc_.perturb(s.real); });
            case StepKind::Seed:
                doc_.seedRandom(static_cast<std::uint32_t>(s.integer));
                return ExitOk;
            case StepKind::Normalize:
                return command(s, doc_.vertexToolRefusal(), [&] { return doc_.normalize(); });
            case StepKind::Transform: {
                const auto& m = s.matrix;
                return command(s, doc_.vertexToolRefusal(), [&] {
                    return doc_.transform({m[0], m[1], m[2]}, {m[3], m[4], m[5]}, {m[6], m[7], m[8]},
                                          {m[9], m[10], m[11]});
                });
            }
            case StepKind::Tessellate:
                return command(s, doc_.tessellateRefusal(), [&] { return doc_.tessellate(); });
            case StepKind::Snapshot:
                return snapshot(s);
            case StepKind::Undo:
                return command(s, doc_.undoRefusal(), [&] { return doc_.undo(); });
            case StepKind::Redo:
                return command(s, doc_.redoRefusal(), [&] { return doc_.redo(); });
            case StepKind::HistoryMb:
                doc_.setHistoryBudget(historyBudgetBytes(static_cast<int>(s.integer)));
                return ExitOk;
        }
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

    template <typename F>
    int command(const Step& s, Refusal r, F&& f) {
        if (r != Refusal::None) {
            return refused(s, r);
        }
        if (!f()) {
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
        if (!doc_.lastCommandMessage().empty()) {
            // It ran, but not all the way (a decimation that stopped above its target).
            err_ << "tessary-cli: " << describe(s) << ": " << doc_.lastCommandMessage() << '\n';
        }
        return ExitOk;
    }

    template <typename F>
    int exportWith(const Step& s, Refusal r, F&& f) {
        if (r != Refusal::None) {
            return refused(s, r);
        }
        return written(s, f());
    }

    int written(const Step& s, bool ok) {
        if (ok) {
            return ExitOk;
        }
        err_ << "tessary-cli: " << describe(s) << ": " << doc_.lastError() << '\n';
        return ExitWriteFailed;
    }

    int snapshot(const Step& s) {
        if (snapshot_ == nullptr) {
            return notAvailable(s);
        }
        std::string error;
        if (!snapshot_(doc_, s.path, s.width, s.height, error)) {
            err_ << "tessary-cli: " << describe(s) << ": " << error << '\n';
            return ExitWriteFailed;
        }
        return ExitOk;
    }

    CTessaryDoc& doc_;
    std::ostream& out_;
    std::ostream& err_;
    SnapshotRenderer snapshot_;
};

}  // namespace

int runCommandLine(const CommandLine& cl, std::ostream& out, std::ostream& err, SnapshotRenderer snapshot) {
    CTessaryDoc doc;
    if (!doc.OnOpenDocument(cl.input)) {
        err << "tessary-cli: " << doc.lastError() << '\n';
        return ExitUnreadableInput;
    }
    doc.hideWireframeForLargeMesh();
    Runner runner(doc, out, err, snapshot);
    for (const Step& s : cl.steps) {
        const int status = runner.run(s);
        if (status != ExitOk) {
            out.flush();
            return status;
        }
    }
    out.flush();
    return ExitOk;
}

}  // namespace tessary::cli
