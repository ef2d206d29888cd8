// One subdivision step of every scheme on a generated closed triangle mesh: the time of the
// step alone (the mesh is built first), the peak memory, and the fastest of five recomputes
// of the result's face and vertex normals (a share of every step). Each row runs in a child
// process of its own. Then Doo-Sabin on two faces of 100,000 corners.
// Usage: subdivision_kernels_bench [faces [scheme]]   (1000000, every scheme)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "mesh/mesh_builder.h"
#include "subdivision/subdivider.h"

using namespace tessary;
using namespace tessary::bench;

namespace {

void row(SubdivisionScheme scheme, long long requested) {
    const IndexedMesh input = makeTorus(requested, true);
    std::vector<const int*> faces;
    std::size_t at = 0;
    for (int n : input.counts) {
        faces.push_back(input.indices.data() + at);
        at += static_cast<std::size_t>(n);
    }
    MeshFlags flags = MeshFlags::None;
    Mesh mesh;
    buildMeshFromPolygons(input.vertexCount(), input.coords.data(), input.faceCount(), input.counts.data(),
                          faces.data(), 3, mesh, flags);
    mesh.updateGeometry(true);
    resetPeakMemory();
    Stopwatch step;
    Subdivider().subdivide(mesh, scheme);
    const double seconds = step.seconds();
    const double peak = peakMemoryMiB();
    double normals = 1e9;
    for (int i = 0; i < 5; ++i) {
        Stopwatch again;
        mesh.computeFaceNormals();
        mesh.computeVertexNormals(true);
        normals = std::min(normals, again.seconds());
    }
    std::printf("| %-13s | %9d | %9d | %7.3f | %8.0f | %9.3f |\n", std::string(schemeName(scheme)).c_str(),
                input.faceCount(), mesh.faceCount(), seconds, peak, normals);
}

// Two faces over one ring of `corners` vertices, one each way round.
void largeFacesRow(int corners) {
    std::vector<float> coords;
    std::vector<int> front;
    std::vector<int> back;
    for (int i = 0; i < corners; ++i) {
        const double a = 6.283185307179586 * i / corners;
        coords.insert(coords.end(), {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.0F});
        front.push_back(i);
        back.push_back(corners - 1 - i);
    }
    const int counts[2] = {corners, corners};
    const int* faces[2] = {front.data(), back.data()};
    MeshFlags flags = MeshFlags::None;
    Mesh mesh;
    buildMeshFromPolygons(corners, coords.data(), 2, counts, faces, 3, mesh, flags);
    mesh.updateGeometry(true);
    Stopwatch step;
    Subdivider().subdivide(mesh, SubdivisionScheme::DooSabin);
    std::printf("| doo-sabin, 2 faces of %d corners | %7.3f |\n", corners, step.seconds());
}

}  // namespace

int main(int argc, char** argv) {
    const long long faces = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const std::string only = argc > 2 ? argv[2] : "";
    std::printf("| scheme        |     faces |    result | step s  | peak MiB | normals s |\n");
    std::printf("|---------------|-----------|-----------|---------|----------|-----------|\n");
    for (int s = 0; s < kSubdivisionSchemeCount; ++s) {
        const auto scheme = static_cast<SubdivisionScheme>(s);
        if (!only.empty() && only != schemeName(scheme)) {
            continue;
        }
        runIsolated([=] { row(scheme, faces); });
    }
    if (only.empty() || only == "doo-sabin") {
        std::printf("\n| case | step s |\n|---|---|\n");
        runIsolated([] { largeFacesRow(100000); });
    }
    return 0;
}
