// What reporting progress costs each document command on a closed torus (default about 1M
// faces; quads for Tessellate, triangles for the rest): the time with the silent default
// beside the time with a listener that hears every report, best of three runs each, how many
// reports the listener heard, and the longest time a cancel asked for half-way took to return.
// Built against a tree without the check points, the same program gives the time before them
// (the listener then hears nothing and no cancel is seen).
//
//   progress_bench [faces] [command ...]     commands: open loop butterfly ... save export-stl ...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "document/tessary_doc.h"

using namespace tessary;
using namespace tessary::bench;

namespace {

constexpr int kRuns = 3;

class CountingProgress final : public Progress {
public:
    int reports = 0;

protected:
    void onProgress(double) override { ++reports; }
};

// Asks for a cancel once the bar is half-way, and notes when.
class HalfWayCancel final : public Progress {
public:
    std::optional<Stopwatch> asked;

protected:
    void onProgress(double fraction) override {
        if (fraction >= 0.5 && !asked) {
            asked.emplace();
            requestCancel();
        }
    }
};

enum class Mode { Silent, Listened, Cancelled };

struct Row {
    const char* name;
    bool quads;  // runs on the quad torus
    // Runs the command on an open document; writes go to `out`.
    std::function<bool(CTessaryDoc&, const std::string& out)> run;
};

std::vector<Row> rows() {
    std::vector<Row> r;
    r.push_back({"open", false, [](CTessaryDoc& d, const std::string&) {
                     return d.OnOpenDocument(d.GetPathName());
                 }});
    const std::pair<const char*, SubdivisionScheme> schemes[] = {
        {"4-split", SubdivisionScheme::FourSplit},   {"9-split", SubdivisionScheme::NineSplit},
        {"pn-split", SubdivisionScheme::PnSplit},    {"loop", SubdivisionScheme::Loop},
        {"butterfly", SubdivisionScheme::Butterfly}, {"catmull-clark", SubdivisionScheme::CatmullClark},
        {"doo-sabin", SubdivisionScheme::DooSabin},  {"quad-split", SubdivisionScheme::QuadSplit},
    };
    for (const auto& [name, scheme] : schemes) {
        const SubdivisionScheme s = scheme;
        r.push_back({name, false, [s](CTessaryDoc& d, const std::string&) { return d.subdivide(s); }});
    }
    r.push_back({"decimate", false, [](CTessaryDoc& d, const std::string&) {
                     return d.decimate(d.mesh().faceCount() / 2);
                 }});
    r.push_back({"perturb", false, [](CTessaryDoc& d, const std::string&) { return d.perturb(0.001); }});
    r.push_back({"normalize", false, [](CTessaryDoc& d, const std::string&) { return d.normalize(); }});
    r.push_back({"transform", false, [](CTessaryDoc& d, const std::string&) {
                     return d.transform({0.5, 1.25, 0}, {-1, 0.75, 0.125}, {0.25, 0, 2}, {3, -1, 0.5});
                 }});
    r.push_back({"tessellate", true, [](CTessaryDoc& d, const std::string&) { return d.tessellate(); }});
    r.push_back({"save", false, [](CTessaryDoc& d, const std::string& out) { return d.DoSave(out); }});
    r.push_back({"export-stl", false,
                 [](CTessaryDoc& d, const std::string& out) { return d.exportStlBinary(out); }});
    r.push_back({"export-stl-ascii", false,
                 [](CTessaryDoc& d, const std::string& out) { return d.exportStlAscii(out); }});
    r.push_back({"export-ply", false, [](CTessaryDoc& d, const std::string& out) { return d.exportPly(out); }});
    r.push_back({"export-obj", false, [](CTessaryDoc& d, const std::string& out) { return d.exportObj(out); }});
    r.push_back({"export-points", false,
                 [](CTessaryDoc& d, const std::string& out) { return d.exportPoints(out); }});
    return r;
}

// One timed run of the row on a freshly opened document, in a child process of its own.
// Cancelled: the seconds from the request to the command's return (-1 when it was not cancelled).
double timedRun(const Row& row, const std::string& input, const std::string& out, Mode mode, int& reports) {
    int fds[2];
    if (pipe(fds) != 0) {
        return -1.0;
    }
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        CTessaryDoc doc;
        double result[2] = {-1.0, 0.0};
        if (doc.OnOpenDocument(input)) {
            doc.seedRandom(1);
            CountingProgress progress;
            HalfWayCancel cancel;
            if (mode == Mode::Listened) {
                doc.setProgress(&progress);
            } else if (mode == Mode::Cancelled) {
                doc.setProgress(&cancel);
            }
            const Stopwatch watch;
            const bool ran = row.run(doc, out);
            const double seconds = watch.seconds();
            if (mode == Mode::Cancelled) {
                result[0] = !ran && doc.lastCommandCancelled() && cancel.asked ? cancel.asked->seconds() : -1.0;
            } else {
                result[0] = ran ? seconds : -1.0;
            }
            result[1] = progress.reports;
        }
        if (write(fds[1], result, sizeof result) != static_cast<ssize_t>(sizeof result)) {
            _exit(1);
        }
        _exit(0);
    }
    close(fds[1]);
    double result[2] = {-1.0, 0.0};
    if (read(fds[0], result, sizeof result) != static_cast<ssize_t>(sizeof result)) {
        result[0] = -1.0;
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    reports = static_cast<int>(result[1]);
    return result[0];
}

}  // namespace

int main(int argc, char** argv) {
    const long long faces = argc > 1 ? std::atoll(argv[1]) : 1000000;
    std::vector<std::string> wanted(argv + std::min(argc, 2), argv + argc);
    const auto folder = std::filesystem::temp_directory_path();
    const std::string triangles = (folder / "progress_bench_triangles.off").string();
    const std::string quads = (folder / "progress_bench_quads.off").string();
    const std::string out = (folder / "progress_bench_out").string();
    writeOff(makeTorus(faces, true), triangles);
    writeOff(makeTorus(faces, false), quads);

    std::printf("%-18s %12s %12s %9s %9s %12s\n", "command", "silent s", "listened s", "reports", "overhead",
                "cancel s");
    for (const Row& row : rows()) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), row.name) == wanted.end()) {
            continue;
        }
        const std::string& input = row.quads ? quads : triangles;
        double silent = 1e30;
        double listened = 1e30;
        double cancelLatency = 0.0;  // the longest
        int reports = 0;
        bool failed = false;
        for (int run = 0; run < kRuns; ++run) {
            int heard = 0;
            const double a = timedRun(row, input, out, Mode::Silent, heard);
            const double b = timedRun(row, input, out, Mode::Listened, heard);
            reports = heard;
            const double c = timedRun(row, input, out, Mode::Cancelled, heard);
            failed = failed || a < 0.0 || b < 0.0;
            silent = std::min(silent, a);
            listened = std::min(listened, b);
            cancelLatency = std::max(cancelLatency, c);
        }
        if (failed) {
            std::printf("%-18s did not run\n", row.name);
            continue;
        }
        std::printf("%-18s %12.3f %12.3f %9d %8.2f%% %12.3f\n", row.name, silent, listened, reports,
                    100.0 * (listened - silent) / silent, cancelLatency);
    }
    std::filesystem::remove(triangles);
    std::filesystem::remove(quads);
    std::filesystem::remove(out);
    return 0;
}
