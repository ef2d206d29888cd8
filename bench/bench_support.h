#pragma once
// Helpers of the benchmark programs: generated closed meshes of a chosen size, timing and
// peak memory.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mesh/mesh.h"

namespace tessary::bench {

// A closed torus of about `faces` faces: a grid of quads (or each quad split into two
// triangles) wrapped both ways. Positions as 32-bit floats, as a file would carry them.
struct IndexedMesh {
    std::vector<float> coords;
    std::vector<int> counts;
    std::vector<int> indices;
    int vertexCount() const { return static_cast<int>(coords.size() / 3); }
    int faceCount() const { return static_cast<int>(counts.size()); }
};
IndexedMesh makeTorus(long long faces, bool triangles);
// Builds the half-edge mesh (with derived geometry) from it.
void buildFrom(const IndexedMesh& m, Mesh& mesh);
// Writes it as OFF text.
void writeOff(const IndexedMesh& m, const std::string& path);

// Peak resident memory since the last reset, in MiB (Linux: VmHWM, reset via clear_refs).
double peakMemoryMiB();
void resetPeakMemory();
double currentMemoryMiB();

class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

private:
    std::chrono::steady_clock::time_point start_;
};

// This program started again as `PROGRAM option argument`, in a fresh process whose heap
// holds nothing of the runs before, and the number it prints; 0 when it prints none.
std::uint64_t numberPrintedByFreshSelf(const std::string& option, const std::string& argument);

// Runs one benchmark row in a child process, so each row starts from a fresh heap and its
// peak memory is its own; the row's output is flushed before the child ends.
template <typename Row>
void runIsolated(Row row) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        row();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

}  // namespace tessary::bench
