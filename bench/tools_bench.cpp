// Timing and peak memory of decimation and tessellation on generated closed meshes. The
// time covers the operation and the geometry refresh after it; the peak is the process's
// resident peak during that time (the mesh included), measured after the mesh was built.
// Usage: tools_bench [scale]   (scale 1 by default; 0.1 runs a tenth of the sizes)

#include <cstdio>
#include <cstdlib>

#include "bench_support.h"
#include "mesh/mesh_validation.h"
#include "tools/decimator.h"
#include "tools/tessellation.h"

using namespace tessary;
using namespace tessary::bench;

namespace {

void decimationRow(long long faces, double keep) {
    Mesh mesh;
    buildFrom(makeTorus(faces, true), mesh);
    resetPeakMemory();  // the peak of the run itself, with the mesh it works on
    const double before = currentMemoryMiB();
    const int start = mesh.faceCount();
    const int target = static_cast<int>(start * keep);
    Stopwatch clock;
    Decimator decimator(mesh);
    decimator.run(target);
    mesh.updateGeometry();
    const double seconds = clock.seconds();
    const double peak = peakMemoryMiB();
    const bool valid = checkMeshInvariants(mesh).empty();
    std::printf("| decimate %9d -> %7d | %8.2f | %8.0f | %8.0f | %7d faces, %lld refused%s |\n", start, target,
                seconds, before, peak, mesh.faceCount(), static_cast<long long>(decimator.stats().refusals),
                valid ? "" : ", INVALID");
}

void tessellationRow(long long faces) {
    Mesh mesh;
    buildFrom(makeTorus(faces, false), mesh);
    resetPeakMemory();
    const double before = currentMemoryMiB();
    const int start = mesh.faceCount();
    Stopwatch clock;
    tessellateMesh(mesh);
    mesh.updateGeometry();
    const double seconds = clock.seconds();
    const double peak = peakMemoryMiB();
    const bool valid = checkMeshInvariants(mesh).empty();
    std::printf("| tessellate %7d quads      | %8.2f | %8.0f | %8.0f | %7d faces%s |\n", start, seconds, before,
                peak,
                mesh.faceCount(), valid ? "" : ", INVALID");
}

}  // namespace

// Each row runs in a child process of its own, so that memory kept by earlier rows does
// not count in its figures.
int main(int argc, char** argv) {
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    const auto sized = [scale](long long n) { return static_cast<long long>(static_cast<double>(n) * scale); };
    std::printf("| run                           | seconds  | MiB before | peak MiB | result |\n");
    std::printf("|-------------------------------|----------|------------|----------|--------|\n");
    for (long long faces : {sized(100000), sized(1000000)}) {
        runIsolated([=] { decimationRow(faces, 0.10); });
        runIsolated([=] { decimationRow(faces, 0.01); });
    }
    runIsolated([=] { tessellationRow(sized(1000000)); });
    return 0;
}
