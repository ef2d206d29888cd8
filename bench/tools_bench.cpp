// Timing and peak memory of decimation and tessellation on generated closed meshes.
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
    resetPeakMemory();
    const IndexedMesh source = makeTorus(faces, true);
    Mesh mesh;
    buildFrom(source, mesh);
    const int start = mesh.faceCount();
    const int target = static_cast<int>(start * keep);
    Stopwatch clock;
    Decimator decimator(mesh);
    decimator.run(target);
    mesh.updateGeometry();
    const double seconds = clock.seconds();
    const bool valid = checkMeshInvariants(mesh).empty();
    std::printf("| decimate %9d -> %7d | %8.2f | %8.0f | %7d faces, %lld refused%s |\n", start, target, seconds,
                peakMemoryMiB(), mesh.faceCount(), static_cast<long long>(decimator.stats().refusals),
                valid ? "" : ", INVALID");
}

void tessellationRow(long long faces) {
    resetPeakMemory();
    const IndexedMesh source = makeTorus(faces, false);
    Mesh mesh;
    buildFrom(source, mesh);
    const int start = mesh.faceCount();
    Stopwatch clock;
    tessellateMesh(mesh);
    mesh.updateGeometry();
    const double seconds = clock.seconds();
    const bool valid = checkMeshInvariants(mesh).empty();
    std::printf("| tessellate %7d quads      | %8.2f | %8.0f | %7d faces%s |\n", start, seconds, peakMemoryMiB(),
                mesh.faceCount(), valid ? "" : ", INVALID");
}

}  // namespace

int main(int argc, char** argv) {
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    const auto sized = [scale](long long n) { return static_cast<long long>(static_cast<double>(n) * scale); };
    std::printf("| run                           | seconds  | peak MiB | result |\n");
    std::printf("|-------------------------------|----------|----------|--------|\n");
    for (long long faces : {sized(100000), sized(1000000)}) {
        decimationRow(faces, 0.10);
        decimationRow(faces, 0.01);
    }
    tessellationRow(sized(1000000));
    return 0;
}
