// The mesh on generated closed triangle meshes: building from indexed polygons with the
// derived geometry, the memory that stays, and saving as NOFF.
// Each row runs in a child process of its own.
// Usage: kernel_bench [faces ...]   (100000 1000000 4000000 by default)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_support.h"
#include "io/off_writer.h"
#include "mesh/mesh_builder.h"

using namespace tessary;
using namespace tessary::bench;

namespace {

// The pointers lead into m.indices, so m must outlive the result and its indices must not grow
// meanwhile.
std::vector<const int*> faceStarts(const IndexedMesh& m) {
    std::vector<const int*> faces;
    std::size_t at = 0;
    for (int n : m.counts) {
        faces.push_back(m.indices.data() + at);
        at += static_cast<std::size_t>(n);
    }
    return faces;
}

void row(long long requested) {
    const IndexedMesh input = makeTorus(requested, true);
    const std::vector<const int*> faces = faceStarts(input);
    // Taken after the input and its face pointers exist, so that the difference below leaves them
    // out and shows what the build added.
    const double before = currentMemoryMiB();
    Stopwatch build;
    MeshFlags flags = MeshFlags::None;
    Mesh mesh;
    buildMeshFromPolygons(input.vertexCount(), input.coords.data(), input.faceCount(), input.counts.data(),
                          faces.data(), 3, mesh, flags);
    mesh.updateGeometry(!hasFlag(flags, MeshFlags::BadBoundary));
    const double buildSeconds = build.seconds();
    // Read while the mesh is still alive; it is a difference of resident sizes, so freed working
    // memory that the allocator has not returned counts too.
    const double kept = currentMemoryMiB() - before;
    const std::string path = "/tmp/kernel_bench_" + std::to_string(getpid()) + ".off";
    Stopwatch save;
    const bool ok = writeOff(path, mesh, true);
    const double saveSeconds = save.seconds();
    std::remove(path.c_str());
    // Bytes are divided by the faces really generated, not by the number requested: 10 MiB kept
    // over 99846 faces prints as 105.
    std::printf("| %9d | %8.3f | %8.0f | %9.0f | %8.3f%s |\n", input.faceCount(), buildSeconds, kept,
                kept * 1048576.0 / input.faceCount(), saveSeconds, ok ? "" : " (save failed)");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long long> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoll(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {100000, 1000000, 4000000};
    }
    std::printf("|     faces | build s  | kept MiB | B per face | NOFF save s |\n");
    std::printf("|-----------|----------|----------|------------|-------------|\n");
    for (long long faces : sizes) {
        // Rows run one after another, since runIsolated waits for its child. It also flushes
        // stdout before forking; otherwise the child would inherit the buffered table header and
        // print it again.
        runIsolated([=] { row(faces); });
    }
    return 0;
}
