#pragma once
// The operations the peer benchmark times, and what one timed run reports. Each library
// that takes part implements runPeerOperation-style functions of this shape; every run
// happens in a child process of its own (peer_bench.cpp), so that nothing one run keeps
// counts in the next one's memory.

#include <string>

namespace tessary::bench {

enum class PeerOperation { Open, Loop, CatmullClark, DooSabin, DecimateTenth };

struct PeerResult {
    double seconds = 0.0;  // from before the file is opened to the end of the operation
    double openMiB = 0.0;  // resident memory right after the open
    long long faces = 0;   // faces when done
};

// Runs `op` on the file at `path` (the open included); false when the library has no such
// operation.
using PeerRunner = bool (*)(PeerOperation op, const std::string& path, PeerResult& result);

bool runOpenMesh(PeerOperation op, const std::string& path, PeerResult& result);
bool runCgal(PeerOperation op, const std::string& path, PeerResult& result);
bool runMeshoptimizer(PeerOperation op, const std::string& path, PeerResult& result);

}  // namespace tessary::bench
