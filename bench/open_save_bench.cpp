// Opening and saving generated closed triangle meshes: the open (the whole file read,
// parsed and built), each writer, and what counting progress costs. Times are the best of
// five runs (three for the peers): on a shared machine the best run is the one least
// disturbed by others. Each open runs in a fresh process, as a command-line open does.
// Usage: open_save_bench [faces ...]   (100000 1000000 4000000 by default)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "io/mesh_reader.h"
#include "io/mesh_writers.h"
#include "io/off_writer.h"
#include "mesh/mesh_builder.h"
#include "peer_operations.h"

using namespace tessary;
using namespace tessary::bench;

namespace {

double best(const std::function<void()>& run, int times = 5) {
    std::vector<double> t;
    for (int i = 0; i < times; ++i) {
        Stopwatch s;
        run();
        t.push_back(s.seconds());
    }
    return *std::min_element(t.begin(), t.end());
}

// The best of `times` runs, each in a fresh child process, as a command-line open is: no run
// inherits the heap another one left.
double bestInFreshProcesses(const std::function<void()>& run, int times = 5) {
    double bestSeconds = 1e30;
    for (int i = 0; i < times; ++i) {
        int fds[2];
        if (pipe(fds) != 0) {
            return -1.0;
        }
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            Stopwatch s;
            run();
            const double seconds = s.seconds();
            const ssize_t written = write(fds[1], &seconds, sizeof seconds);
            _exit(written == sizeof seconds ? 0 : 1);
        }
        close(fds[1]);
        double seconds = 0.0;
        if (read(fds[0], &seconds, sizeof seconds) == sizeof seconds) {
            bestSeconds = std::min(bestSeconds, seconds);
        }
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
    }
    return bestSeconds;
}

// Hears every report, as a progress bar would.
class CountingProgress final : public Progress {
public:
    int reports = 0;

protected:
    void onProgress(double) override { ++reports; }
};

void sizeRows(long long requested) {
    const std::string path = "/tmp/open_save_bench_" + std::to_string(getpid()) + ".off";
    const IndexedMesh input = makeTorus(requested, true);
    writeOff(input, path);
    const std::string out = path + ".out";

    MeshFileKind kind;
    MeshFlags flags{};
    const double compactOpen = bestInFreshProcesses([&] {
        Mesh mesh;
        readMeshFile(path, mesh, flags, kind);
    });
    const double compactOpenReported = bestInFreshProcesses([&] {
        CountingProgress listener;
        Mesh mesh;
        readMeshFile(path, mesh, flags, kind, nullptr, listener);
    });
    CountingProgress progress;
    {
        Mesh mesh;
        readMeshFile(path, mesh, flags, kind, nullptr, progress);
    }
    std::printf("| %9d | open | %8.3f | with a listener: %.3f s, %d reports |\n", input.faceCount(), compactOpen,
                compactOpenReported, progress.reports);
    struct Peer {
        const char* name;
        PeerRunner run;
    };
    const Peer peers[] = {
#ifdef TESSARY_PEER_OPENMESH
        {"OpenMesh", runOpenMesh},
#endif
#ifdef TESSARY_PEER_MESHOPTIMIZER
        {"meshoptimizer (bare parse)", runMeshoptimizer},
#endif
        {nullptr, nullptr},
    };
    for (const Peer& peer : peers) {
        if (peer.run == nullptr) {
            continue;
        }
        const double seconds = bestInFreshProcesses(
            [&] {
                PeerResult result;
                peer.run(PeerOperation::Open, path, result);
            },
            3);
        std::printf("| %9d | open by %s | %8.3f | Tessary / peer %.2f |\n", input.faceCount(), peer.name, seconds,
                    compactOpen / seconds);
    }

    Mesh built;
    readMeshFile(path, built, flags, kind);
    built.updateGeometry(true);
    struct Writer {
        const char* name;
        std::function<bool()> write;
    };
    const Writer writers[] = {
        {"OFF", [&] { return writeOff(out, built, false); }},
        {"NOFF", [&] { return writeOff(out, built, true); }},
        {"STL", [&] { return writeStlBinary(out, built); }},
        {"STL ASCII", [&] { return writeStlAscii(out, built, "s"); }},
        {"PLY", [&] { return writePly(out, built); }},
        {"OBJ", [&] { return writeObj(out, built); }},
        {"points", [&] { return writePointCloud(out, built); }},
    };
    for (const Writer& w : writers) {
        const double seconds = best([&] { w.write(); });
        std::printf("| %9d | save %s | %8.3f | |\n", input.faceCount(), w.name, seconds);
    }
    std::remove(out.c_str());
    std::remove(path.c_str());

    // Counting alone: one advance() per face, as the builder's record pass does.
    CountingProgress counting;
    const double countSeconds = best([&] {
        counting.beginPhase(0.0, 1.0, static_cast<std::uint64_t>(input.faceCount()));
        for (std::uint64_t j = 0; j < static_cast<std::uint64_t>(input.faceCount()); ++j) {
            counting.advance(j);
        }
    });
    std::printf("| %9d | counting one advance() per face | %8.5f | %5.2f%% of the open |\n", input.faceCount(),
                countSeconds, 100.0 * countSeconds / compactOpen);
}

}  // namespace

int main(int argc, char** argv) {
    // open_save_bench --open FILE: opens FILE ten times into the mesh, for a profiler.
    if (argc == 3 && std::string(argv[1]) == "--open") {
        for (int i = 0; i < 10; ++i) {
            Mesh mesh;
            MeshFlags flags{};
            MeshFileKind kind;
            Stopwatch s;
            const bool ok = readMeshFile(argv[2], mesh, flags, kind);
            std::printf("%s %.3f s, %d faces\n", ok ? "opened" : "refused", s.seconds(), mesh.faceCount());
        }
        return 0;
    }
    std::vector<long long> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoll(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {100000, 1000000, 4000000};
    }
    std::printf("| faces | step | s | |\n|---|---|---|---|\n");
    for (long long n : sizes) {
        runIsolated([n] { sizeRows(n); });
    }
    return 0;
}
