// Fuzz target: any bytes as an OFF file, opened through the document's open sequence, then
// the mesh commands that the preconditions allow, then save and re-open.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/tessary_doc.h"
#include "fuzz_steps.h"
#include "mesh/mesh_validation.h"

namespace tessary::fuzz {

// Takes an input through a file on disk, because the document opens by path: write, open, run
// commands, save, then open the saved file in a second document and compare. The invariants are
// checked after each of the two opens, at the level that the document's m_bRegular selects. A
// refused open or save is an accepted outcome, while a broken invariant, a saved file that won't
// open or changed counts abort.
void requireInvariants(const CTessaryDoc& doc, const char* after) {
    const MeshCheck level = doc.m_bRegular ? MeshCheck::Consistent : MeshCheck::Structural;
    const std::string problem = checkMeshInvariants(doc.mesh(), level);
    if (!problem.empty()) {
        std::fprintf(stderr, "invariant broken after %s: %s\n", after, problem.c_str());
        std::abort();
    }
}

}  // namespace tessary::fuzz

namespace {

// The process id keeps fuzzers running side by side from overwriting each other's files. Within
// one process the path is the same for every input, as in /tmp/tessary-fuzz-123-in.off for process
// 123.
std::string scratchPath(const char* tag) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/tessary-fuzz-" + std::to_string(getpid()) + "-" + tag;
}

bool writeBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose comes first so that the file is closed even after a short write; it also reports
    // buffered bytes that could not be written out.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessary;
    const std::string input = scratchPath("in.off");
    // A scratch file that can't be written says nothing about the input, so the run ends without a
    // fault.
    if (!writeBytes(input, data, size)) {
        return 0;
    }
    CTessaryDoc doc;
    if (doc.OnOpenDocument(input)) {
        fuzz::requireInvariants(doc, "open");
        // Commands only on small meshes, so that every input stays fast.
        if (doc.mesh().halfEdgeCount() <= 4000) {
            fuzz::runSubdivisionSteps(doc, data, size);
            fuzz::runToolSteps(doc, data, size);
        }
        const std::string saved = scratchPath("saved.off");
        if (doc.DoSave(saved)) {
            CTessaryDoc again;
            if (!again.OnOpenDocument(saved)) {
                std::fprintf(stderr, "a saved file does not open again: %s\n", again.lastError().c_str());
                std::abort();
            }
            if (again.mesh().vertexCount() != doc.mesh().vertexCount() ||
                again.mesh().faceCount() != doc.mesh().faceCount()) {
                std::fprintf(stderr, "a saved file opens with other counts\n");
                std::abort();
            }
            fuzz::requireInvariants(again, "re-open");
        }
        // Outside the if, so that whatever a failed save left behind goes too.
        std::remove(saved.c_str());
    }
    std::remove(input.c_str());
    return 0;
}
