// One step of each subdivision scheme on closed tori of about 100k and 1M faces: seconds,
// input faces per second, and memory (the mesh before the step, and the peak during it).
//
//   subdivision_bench [--scheme NAME] [faces ...]     (default: every scheme; 100000 1000000)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "subdivision/subdivider.h"

using namespace tessary;
using namespace tessary::bench;

namespace {

bool usesTriangles(SubdivisionScheme s) {
    return s != SubdivisionScheme::CatmullClark && s != SubdivisionScheme::DooSabin &&
           s != SubdivisionScheme::QuadSplit;
}

void runOne(SubdivisionScheme scheme, long long faces) {
    const IndexedMesh input = makeTorus(faces, usesTriangles(scheme));
    double beforeMiB = 0.0;
    double peakMiB = 0.0;
    double seconds = 0.0;
    double refreshSeconds = 0.0;
    int facesIn = 0;
    int facesOut = 0;
    {
        Mesh mesh;
        const double emptyMiB = currentMemoryMiB();
        buildFrom(input, mesh);
        facesIn = mesh.faceCount();
        beforeMiB = currentMemoryMiB() - emptyMiB;
        resetPeakMemory();
        Subdivider subdivider;
        const Stopwatch watch;
        subdivider.subdivide(&mesh, static_cast<int>(scheme));
        seconds = watch.seconds();
        peakMiB = peakMemoryMiB() - emptyMiB;
        facesOut = mesh.faceCount();
        // The step ends with the refresh of the derived geometry; timed again on its own to
        // show how much of the step it is.
        const Stopwatch refreshWatch;
        mesh.updateGeometry();
        refreshSeconds = refreshWatch.seconds();
    }
    std::printf("| %-13s | %9d | %9d | %7.3f | %7.3f | %11.0f | %8.0f | %8.0f |\n",
                std::string(schemeName(scheme)).c_str(), facesIn, facesOut, seconds, refreshSeconds, facesIn / seconds,
                beforeMiB, peakMiB);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long long> sizes;
    std::vector<SubdivisionScheme> schemes;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--scheme" && i + 1 < argc) {
            const auto s = schemeFromName(argv[++i]);
            if (!s) {
                std::fprintf(stderr, "unknown scheme %s\n", argv[i]);
                return 1;
            }
            schemes.push_back(*s);
            continue;
        }
        sizes.push_back(std::atoll(argv[i]));
    }
    if (schemes.empty()) {
        for (int s = 0; s < kSubdivisionSchemeCount; ++s) {
            schemes.push_back(static_cast<SubdivisionScheme>(s));
        }
    }
    if (sizes.empty()) {
        sizes = {100000, 1000000};
    }
    std::printf("| scheme        | faces in  | faces out | seconds | refresh | faces/s in  | mesh MiB | peak MiB |\n");
    std::printf("|---------------|-----------|-----------|---------|---------|-------------|----------|----------|\n");
    for (long long faces : sizes) {
        for (SubdivisionScheme s : schemes) {
            runOne(s, faces);
        }
    }
    return 0;
}
