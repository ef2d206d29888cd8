// What reporting progress costs each document command on a closed torus (default about 1M
// faces; quads for Tessellate, triangles for the rest): silent runs (the default that reports
// nowhere) alternate with runs whose listener hears every report, so that a change in the
// machine's load falls on both; each pair gives one overhead, and the table shows the medians,
// the middle half of the pairs' overheads, and how many reports the listener heard. Pin it
// to idle cores (taskset) for figures finer than the machine's noise.
//
// With --cancel it times instead, for each command, how long it takes to return after a
// cancel asked for before it starts and once the bar reaches 10%, 50% and 90%.
//
//   progress_bench [--cancel] [faces] [command ...]
//   commands: open 4-split ... loop ... decimate perturb ... undo redo save export-stl ...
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

constexpr int kRuns = 9;

class CountingProgress final : public Progress {
public:
    int reports = 0;

protected:
    void onProgress(double) override { ++reports; }
};

// Asks for a cancel once the bar reaches `at` (0: before the command starts), and notes when.
class CancelAt final : public Progress {
public:
    explicit CancelAt(double at) : at_(at) {}
    std::optional<Stopwatch> asked;

    void armBeforeStart() {
        if (at_ <= 0.0) {
            asked.emplace();
            requestCancel();
        }
    }

protected:
    void onProgress(double fraction) override {
        if (at_ > 0.0 && fraction >= at_ && !asked) {
            asked.emplace();
            requestCancel();
        }
    }

private:
    double at_;
};

enum class Mode { Silent, Listened, Cancelled };

struct Row {
    const char* name;
    bool quads;  // runs on the quad torus
    // Runs the command on an open document; writes go to `out`.
    std::function<bool(CTessaryDoc&, const std::string& out, Progress&)> run;
    // Brings the document to where the command can run, untimed and unlistened.
    std::function<void(CTessaryDoc&)> prepare = [](CTessaryDoc&) {};
};

std::vector<Row> rows() {
    std::vector<Row> r;
    r.push_back(
        {"open", false, [](CTessaryDoc& d, const std::string&, Progress& p) { return d.open(d.GetPathName(), p); }});
    const std::pair<const char*, SubdivisionScheme> schemes[] = {
        {"4-split", SubdivisionScheme::FourSplit},   {"9-split", SubdivisionScheme::NineSplit},
        {"pn-split", SubdivisionScheme::PnSplit},    {"loop", SubdivisionScheme::Loop},
        {"butterfly", SubdivisionScheme::Butterfly}, {"catmull-clark", SubdivisionScheme::CatmullClark},
        {"doo-sabin", SubdivisionScheme::DooSabin},  {"quad-split", SubdivisionScheme::QuadSplit},
    };
    for (const auto& [name, scheme] : schemes) {
        const SubdivisionScheme s = scheme;
        r.push_back({name, false, [s](CTessaryDoc& d, const std::string&, Progress& p) { return d.subdivide(s, p); }});
    }
    r.push_back({"decimate", false, [](CTessaryDoc& d, const std::string&, Progress& p) {
                     return d.decimate(d.mesh().faceCount() / 2, p);
                 }});
    r.push_back(
        {"perturb", false, [](CTessaryDoc& d, const std::string&, Progress& p) { return d.perturb(0.001, p); }});
    r.push_back({"normalize", false, [](CTessaryDoc& d, const std::string&, Progress& p) { return d.normalize(p); }});
    r.push_back({"transform", false, [](CTessaryDoc& d, const std::string&, Progress& p) {
                     return d.transform({0.5, 1.25, 0}, {-1, 0.75, 0.125}, {0.25, 0, 2}, {3, -1, 0.5}, p);
                 }});
    r.push_back({"tessellate", true, [](CTessaryDoc& d, const std::string&, Progress& p) { return d.tessellate(p); }});
    r.push_back({"undo", false, [](CTessaryDoc& d, const std::string&, Progress& p) { return d.undo(p); },
                 [](CTessaryDoc& d) { d.subdivide(SubdivisionScheme::Loop); }});
    r.push_back({"redo", false, [](CTessaryDoc& d, const std::string&, Progress& p) { return d.redo(p); },
                 [](CTessaryDoc& d) {
                     d.subdivide(SubdivisionScheme::Loop);
                     d.undo();
                 }});
    r.push_back({"save", false, [](CTessaryDoc& d, const std::string& out, Progress& p) { return d.save(out, p); }});
    r.push_back({"export-stl", false,
                 [](CTessaryDoc& d, const std::string& out, Progress& p) { return d.exportStlBinary(out, p); }});
    r.push_back({"export-stl-ascii", false,
                 [](CTessaryDoc& d, const std::string& out, Progress& p) { return d.exportStlAscii(out, p); }});
    r.push_back(
        {"export-ply", false, [](CTessaryDoc& d, const std::string& out, Progress& p) { return d.exportPly(out, p); }});
    r.push_back(
        {"export-obj", false, [](CTessaryDoc& d, const std::string& out, Progress& p) { return d.exportObj(out, p); }});
    r.push_back({"export-points", false,
                 [](CTessaryDoc& d, const std::string& out, Progress& p) { return d.exportPoints(out, p); }});
    return r;
}

// One timed run of the row on a freshly opened document, in a child process of its own.
// Cancelled: the seconds from the request to the command's return (-1 when it was not cancelled).
double timedRun(const Row& row, const std::string& input, const std::string& out, Mode mode, int& reports,
                double cancelAt = 0.5) {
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
            row.prepare(doc);
            CountingProgress progress;
            CancelAt cancel(cancelAt);
            Progress& reported = mode == Mode::Listened    ? static_cast<Progress&>(progress)
                                 : mode == Mode::Cancelled ? static_cast<Progress&>(cancel)
                                                           : noProgress();
            if (mode == Mode::Cancelled) {
                cancel.armBeforeStart();
            }
            const Stopwatch watch;
            const bool ran = row.run(doc, out, reported);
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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    const bool cancelOnly = argc > 1 && std::string(argv[1]) == "--cancel";
    first += cancelOnly ? 1 : 0;
    const long long faces = argc > first ? std::atoll(argv[first]) : 1000000;
    std::vector<std::string> wanted(argv + std::min(argc, first + 1), argv + argc);
    const auto folder = std::filesystem::temp_directory_path();
    // Several copies may run at once, each on cores of its own.
    const std::string tag = std::to_string(getpid());
    const std::string triangles = (folder / ("progress_bench_triangles_" + tag + ".off")).string();
    const std::string quads = (folder / ("progress_bench_quads_" + tag + ".off")).string();
    const std::string out = (folder / ("progress_bench_out_" + tag)).string();
    writeOff(makeTorus(faces, true), triangles);
    writeOff(makeTorus(faces, false), quads);

    const double cancelPoints[] = {0.0, 0.1, 0.5, 0.9};
    if (cancelOnly) {
        std::printf("%-18s %10s %10s %10s %10s   (seconds from the cancel to the return)\n", "command", "at 0%",
                    "at 10%", "at 50%", "at 90%");
    } else {
        std::printf("%-18s %12s %12s %9s %10s %14s\n", "command", "silent s", "listened s", "reports", "overhead",
                    "spread");
    }
    for (const Row& row : rows()) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), row.name) == wanted.end()) {
            continue;
        }
        const std::string& input = row.quads ? quads : triangles;
        int heard = 0;
        if (cancelOnly) {
            std::printf("%-18s", row.name);
            for (const double at : cancelPoints) {
                const double c = timedRun(row, input, out, Mode::Cancelled, heard, at);
                if (c < 0.0) {
                    std::printf(" %10s", "ran out");
                } else {
                    std::printf(" %10.3f", c);
                }
            }
            std::printf("\n");
            continue;
        }
        // Silent and listened runs alternate, so that a change in the machine's load falls on
        // both; each pair gives one overhead, and the median of those is the figure.
        std::vector<double> silent;
        std::vector<double> listened;
        std::vector<double> overheads;
        bool failed = false;
        for (int run = 0; run < kRuns; ++run) {
            const double a = timedRun(row, input, out, Mode::Silent, heard);
            const double b = timedRun(row, input, out, Mode::Listened, heard);
            failed = failed || a <= 0.0 || b <= 0.0;
            silent.push_back(a);
            listened.push_back(b);
            overheads.push_back(100.0 * (b - a) / a);
        }
        if (failed) {
            std::printf("%-18s did not run\n", row.name);
            continue;
        }
        std::sort(overheads.begin(), overheads.end());
        // The spread: the middle half of the pairs' overheads.
        const double low = overheads[overheads.size() / 4];
        const double high = overheads[(3 * overheads.size()) / 4];
        std::printf("%-18s %12.3f %12.3f %9d %9.2f%% %6.2f..%.2f%%\n", row.name, median(silent), median(listened),
                    heard, median(overheads), low, high);
    }
    std::filesystem::remove(triangles);
    std::filesystem::remove(quads);
    std::filesystem::remove(out);
    return 0;
}
