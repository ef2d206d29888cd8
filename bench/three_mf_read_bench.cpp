// What reading a 3MF package in a child process costs: for each file, the median time of the
// read in this process and through the child (the read, the reply through the pipe and its
// checks), and the least memory budget with which the child still reads it, per byte of the
// file. The budget the reader gives a file must stay well above that figure.
//
// three_mf_read_bench [--runs N] FILE.3mf...
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "io/child_reader.h"
#include "io/input_file.h"
#include "io/three_mf_reader.h"
#include "mesh/progress.h"

namespace {

using tessary::IndexedPolygons;
using tessary::MeshReadError;

using ReadFunction = bool (*)(const char*, std::size_t, IndexedPolygons&, MeshReadError*, tessary::Progress&);

double medianSeconds(ReadFunction read, const tessary::InputFile& input, int runs, std::size_t& faces) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        IndexedPolygons polygons;
        MeshReadError error;
        const auto start = std::chrono::steady_clock::now();
        if (!read(input.data(), input.size(), polygons, &error, tessary::noProgress())) {
            std::fprintf(stderr, "refused: %s\n", error.message.c_str());
            std::exit(1);
        }
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        faces = polygons.faceCount();
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool readsWith(const tessary::InputFile& input, std::uint64_t budget) {
    tessary::setChildReadTrials({-1, 0, budget});
    IndexedPolygons polygons;
    return tessary::readThreeMfPolygons(input.data(), input.size(), polygons, nullptr, tessary::noProgress());
}

// Within about 3%. Run in a process of its own, so that no heap freed by an earlier read
// is inherited by the child and taken again without counting.
std::uint64_t leastBudget(const std::string& path) {
    tessary::InputFile input;
    if (!input.read(path)) {
        return 0;
    }
    std::uint64_t low = 1 << 20;
    std::uint64_t high = std::uint64_t{1} << 36;
    if (!readsWith(input, high)) {
        return 0;
    }
    while (high - low > (high >> 5)) {
        const std::uint64_t mid = low + (high - low) / 2;
        (readsWith(input, mid) ? high : low) = mid;
    }
    return high;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--least-budget") {
        std::printf("%llu\n", static_cast<unsigned long long>(leastBudget(argv[2])));
        return 0;
    }
    int runs = 5;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--runs") {
        runs = std::max(1, std::atoi(argv[2]));
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: three_mf_read_bench [--runs N] FILE.3mf...\n");
        return 2;
    }
    std::printf("%-28s %10s %12s %12s %12s %8s %14s %10s\n", "file", "faces", "file bytes", "in process", "child",
                "cost", "least budget", "per byte");
    for (int i = first; i < argc; ++i) {
        tessary::InputFile input;
        if (!input.read(argv[i])) {
            std::fprintf(stderr, "%s: cannot read\n", argv[i]);
            return 1;
        }
        std::size_t faces = 0;
        const double inProcess = medianSeconds(tessary::readThreeMfInThisProcess, input, runs, faces);
        const double child = medianSeconds(tessary::readThreeMfPolygons, input, runs, faces);
        const std::uint64_t budget = tessary::bench::numberPrintedByFreshSelf("--least-budget", argv[i]);
        std::string name = argv[i];
        name = name.substr(name.find_last_of('/') + 1);
        std::printf("%-28s %10zu %12zu %10.3f s %10.3f s %+7.1f%% %11.1f MiB %10.1f\n", name.c_str(), faces,
                    input.size(), inProcess, child, 100.0 * (child / inProcess - 1.0),
                    static_cast<double>(budget) / (1 << 20),
                    static_cast<double>(budget) / static_cast<double>(input.size()));
    }
    return 0;
}
