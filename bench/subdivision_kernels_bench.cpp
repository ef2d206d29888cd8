// One subdivision step in each of the two mesh kernels, on a generated closed triangle
// mesh: the time of the step alone (the mesh is built first) and the peak memory. Each row
// runs in a child process of its own.
// Usage: subdivision_kernels_bench [faces]   (1000000 by default)

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_support.h"
#include "mesh/compact_mesh_builder.h"
#include "mesh/mesh_builder.h"
#include "subdivision/compact_subdivider.h"
#include "subdivision/subdivider.h"

using namespace tessary;
using namespace tessary::bench;

namespace {

void row(SubdivisionScheme scheme, long long requested, bool compact) {
    const IndexedMesh input = makeTorus(requested, true);
    std::vector<const int*> faces;
    std::size_t at = 0;
    for (int n : input.counts) {
        faces.push_back(input.indices.data() + at);
        at += static_cast<std::size_t>(n);
    }
    MeshFlags flags = MeshFlags::None;
    Mesh pointerMesh;
    CompactMesh compactMesh;
    int resultFaces = 0;
    double seconds = 0.0;
    if (compact) {
        buildCompactMesh(input.vertexCount(), input.coords.data(), input.faceCount(), input.counts.data(),
                         faces.data(), OffPlain, compactMesh, flags);
        compactMesh.updateGeometry(true);
        resetPeakMemory();
        Stopwatch step;
        CompactSubdivider().subdivide(compactMesh, scheme);
        seconds = step.seconds();
        resultFaces = compactMesh.faceCount();
    } else {
        buildMeshFromPolygons(input.vertexCount(), input.coords.data(), input.faceCount(), input.counts.data(),
                              faces.data(), OffPlain, pointerMesh, flags);
        pointerMesh.updateGeometry();
        resetPeakMemory();
        Stopwatch step;
        Subdivider().subdivide(&pointerMesh, static_cast<int>(scheme));
        seconds = step.seconds();
        resultFaces = pointerMesh.faceCount();
    }
    std::printf("| %-13s | %-7s | %9d | %9d | %7.3f | %8.0f |\n", std::string(schemeName(scheme)).c_str(),
                compact ? "compact" : "pointer", input.faceCount(), resultFaces, seconds, peakMemoryMiB());
}

}  // namespace

int main(int argc, char** argv) {
    const long long faces = argc > 1 ? std::atoll(argv[1]) : 1000000;
    std::printf("| scheme        | kernel  |     faces |    result | step s  | peak MiB |\n");
    std::printf("|---------------|---------|-----------|-----------|---------|----------|\n");
    for (int s = 0; s < kSubdivisionSchemeCount; ++s) {
        const auto scheme = static_cast<SubdivisionScheme>(s);
        if (!CompactSubdivider::supports(scheme)) {
            continue;
        }
        runIsolated([=] { row(scheme, faces, false); });
        runIsolated([=] { row(scheme, faces, true); });
    }
    return 0;
}
