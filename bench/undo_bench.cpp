// Undo and Redo through the document on a closed triangle torus (default about 1M faces):
// the time of each, what the snapshot before a command adds to Loop, and the bytes per face
// of a stored state beside the live records. Each figure is the best of three runs.
//
//   undo_bench [faces]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "document/tessary_doc.h"
#include "mesh/memory_budget.h"
#include "mesh/mesh_snapshot.h"

using namespace tessary;
using namespace tessary::bench;

namespace {

constexpr int kRuns = 3;

template <typename F>
double timed(F&& f) {
    const Stopwatch watch;
    f();
    return watch.seconds();
}

}  // namespace

int main(int argc, char** argv) {
    const long long faces = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const std::string path = (std::filesystem::temp_directory_path() / "undo_bench_torus.off").string();
    writeOff(makeTorus(faces, true), path);

    double loopWithout = 1e30;
    double loopWith = 1e30;
    double pack = 1e30;
    double undo = 1e30;
    double redo = 1e30;
    double undoLoop = 1e30;
    double redoLoop = 1e30;
    double packedPerFace = 0.0;
    double livePerFace = 0.0;
    int facesIn = 0;
    for (int run = 0; run < kRuns; ++run) {
        CTessaryDoc doc;
        if (!doc.OnOpenDocument(path)) {
            std::fprintf(stderr, "undo_bench: %s\n", doc.lastError().c_str());
            return 1;
        }
        const Mesh& m = doc.mesh();
        facesIn = m.faceCount();
        pack = std::min(pack, timed([&] { (void)packMesh(doc.mesh()); }));

        // Perturb keeps the size: Undo and Redo each pack one million-face state and unpack another.
        doc.seedRandom(1);
        doc.perturb(0.001);
        packedPerFace = static_cast<double>(doc.history().storedBytes()) / facesIn;
        livePerFace = static_cast<double>(meshRecordBytes(static_cast<std::uint64_t>(m.vertexCount()),
                                                          static_cast<std::uint64_t>(m.halfEdgeCount()),
                                                          static_cast<std::uint64_t>(m.faceCount()))) /
                      facesIn;
        undo = std::min(undo, timed([&] { doc.undo(); }));
        redo = std::min(redo, timed([&] { doc.redo(); }));
        doc.undo();

        doc.subdivide(SubdivisionScheme::Loop);
        undoLoop = std::min(undoLoop, timed([&] { doc.undo(); }));
        redoLoop = std::min(redoLoop, timed([&] { doc.redo(); }));
    }
    // Loop with and without its snapshot, each on a document freshly opened, so that both
    // start from the same allocator state.
    for (int run = 0; run < kRuns; ++run) {
        for (const bool history : {true, false}) {
            CTessaryDoc doc;
            doc.OnOpenDocument(path);
            if (!history) {
                doc.setHistoryBudget(0);
            }
            const double t = timed([&] { doc.subdivide(SubdivisionScheme::Loop); });
            (history ? loopWith : loopWithout) = std::min(history ? loopWith : loopWithout, t);
        }
    }
    std::filesystem::remove(path);

    std::printf("| %-44s | %10s |\n", "Undo and Redo, triangle torus", "value");
    std::printf("|%s|%s|\n", std::string(46, '-').c_str(), std::string(12, '-').c_str());
    std::printf("| %-44s | %10d |\n", "faces", facesIn);
    std::printf("| %-44s | %8.3f s |\n", "Undo of a perturb (one state each way)", undo);
    std::printf("| %-44s | %8.3f s |\n", "Redo of a perturb", redo);
    std::printf("| %-44s | %8.3f s |\n", "Undo of Loop (back from 4x the faces)", undoLoop);
    std::printf("| %-44s | %8.3f s |\n", "Redo of Loop", redoLoop);
    std::printf("| %-44s | %8.3f s |\n", "Loop without history", loopWithout);
    std::printf("| %-44s | %8.3f s |\n", "Loop with its snapshot", loopWith);
    std::printf("| %-44s | %8.1f %% |\n", "snapshot's share of Loop", 100.0 * (loopWith - loopWithout) / loopWithout);
    std::printf("| %-44s | %8.3f s |\n", "packing the input alone", pack);
    std::printf("| %-44s | %10.1f |\n", "bytes per face of a stored state", packedPerFace);
    std::printf("| %-44s | %10.1f |\n", "bytes per face of the live records", livePerFace);
    return 0;
}
