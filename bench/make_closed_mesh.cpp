// Writes a closed triangle mesh of about FACES faces as OFF, for the benchmarks: a torus
// grid with every quad cut in two (valence 6 everywhere, no boundary).
// Usage: make_closed_mesh FACES OUT.off
#include <cstdio>
#include <cstdlib>

#include "bench_support.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::atoll(argv[1]) < 8) {
        std::fprintf(stderr, "usage: make_closed_mesh FACES OUT.off   (FACES >= 8)\n");
        return 1;
    }
    const tessary::bench::IndexedMesh mesh = tessary::bench::makeTorus(std::atoll(argv[1]), true);
    tessary::bench::writeOff(mesh, argv[2]);
    std::printf("%s: %d vertices, %d faces\n", argv[2], mesh.vertexCount(), mesh.faceCount());
    return 0;
}
