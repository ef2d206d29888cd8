// What the document expects each growing command to take at its peak on a given mesh, in
// MiB, to set beside the peak resident size of the same command run in tessary-cli.
//
//   memory_estimate_bench MESH
#include <cstdio>
#include <string>

#include "document/command_memory.h"
#include "document/tessary_doc.h"

using namespace tessary;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: memory_estimate_bench MESH\n");
        return 2;
    }
    CTessaryDoc doc;
    if (!doc.OnOpenDocument(argv[1])) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const Mesh& mesh = doc.mesh();
    const auto mib = [](std::uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); };
    std::printf("%-16s %12s %12s\n", "command", "peak MiB", "extra MiB");
    for (int s = 0; s < kSubdivisionSchemeCount; ++s) {
        const auto scheme = static_cast<SubdivisionScheme>(s);
        const CommandMemory need = subdivisionMemory(mesh, scheme);
        std::printf("%-16s %12.1f %12.1f\n", std::string(schemeName(scheme)).c_str(), mib(need.peakBytes),
                    mib(need.extraBytes()));
    }
    const CommandMemory tessellation = tessellationMemory(mesh);
    std::printf("%-16s %12.1f %12.1f\n", "tessellate", mib(tessellation.peakBytes), mib(tessellation.extraBytes()));
    const CommandMemory decimation = decimationMemory(mesh);
    std::printf("%-16s %12.1f %12.1f\n", "decimate", mib(decimation.peakBytes), mib(decimation.extraBytes()));
    return 0;
}
