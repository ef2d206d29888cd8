// An allocation that fails in the middle of a mesh command: the command is refused with the
// not-enough-memory message and the mesh is exactly what it was, whichever allocation failed.
// This program replaces operator new, and the anonymous mmap that the record pool takes its
// chunks from, to make the k-th allocation of either kind fail.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "document/tessary_doc.h"
#include "io/off_writer.h"
#include "support/test_support.h"

namespace {
// Runs mesh commands while one chosen allocation fails, and checks that a refused command leaves
// the document as it was. The replaced operator new and mmap share the two counters here: g_failAt
// arms them and g_count numbers the allocations of both kinds in one sequence. The test first runs
// a command with counting on and no failure, then repeats it on fresh documents with failures
// spread over that range. The counters are disarmed before results are saved or checked, as that
// work allocates too.
std::int64_t g_failAt = -1;  // the allocation to fail, counted from 0; -1: none
// Moves only while g_failAt is not negative, and goes on past the failed allocation, so exactly
// one fails per armed run. Set it to 0 before arming.
std::int64_t g_count = 0;
}  // namespace

// The library's default array and nothrow forms call this one, so they are counted as well. A size
// of 0 asks malloc for 1 byte, since malloc(0) may return null, which would look like a failure
// here.
void* operator new(std::size_t size) {
    if (g_failAt >= 0 && g_count++ == g_failAt) {
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}

// File mappings are neither counted nor failed. The rest goes to the kernel by syscall, because
// calling mmap here would call this same function again.
extern "C" void* mmap(void* addr, std::size_t length, int prot, int flags, int fd, off_t offset) {
    if ((flags & MAP_ANONYMOUS) != 0 && g_failAt >= 0 && g_count++ == g_failAt) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return reinterpret_cast<void*>(syscall(SYS_mmap, addr, length, prot, flags, fd, offset));
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace tessary::test {
namespace {

std::string savedText(CTessaryDoc& doc, const ScratchDir& dir) {
    const std::string path = dir.file("mesh.off");
    EXPECT_TRUE(writeOff(path, doc.mesh(), true));
    return readFile(path);
}

// n x n quads, enough that tessellation needs new chunks of records.
std::string quadGridOff(int n) {
    std::string text = "OFF\n" + std::to_string((n + 1) * (n + 1)) + " " + std::to_string(n * n) + " 0\n";
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            text += std::to_string(i) + " " + std::to_string(j) + " 0\n";
        }
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // Index of the quad's corner at row i, column j, with n + 1 points to a row. For n =
            // 120, i = 1 and j = 0 the quad is 121 242 243 122.
            const int a = i * (n + 1) + j;
            text += "4 " + std::to_string(a) + " " + std::to_string(a + n + 1) + " " + std::to_string(a + n + 2) + " " +
                    std::to_string(a + 1) + "\n";
        }
    }
    return text;
}

// run returns true when the command was carried out and false when it was refused.
struct Command {
    const char* name;
    const char* mesh;
    std::function<bool(CTessaryDoc&)> run;
};

TEST(AllocationFailure, EveryFailedAllocationLeavesTheMeshAsItWas) {
    ScratchDir dir;
    writeFile(dir.file("grid.off"), quadGridOff(120));
    const Command commands[] = {
        {"Loop", "cow.off", [](CTessaryDoc& d) { return d.subdivide(SubdivisionScheme::Loop); }},
        {"PN-Split", "eight.off", [](CTessaryDoc& d) { return d.subdivide(SubdivisionScheme::PnSplit); }},
        {"Catmull-Clark", "gv-cube.off", [](CTessaryDoc& d) { return d.subdivide(SubdivisionScheme::CatmullClark); }},
        {"Doo-Sabin", "gv-cube.off", [](CTessaryDoc& d) { return d.subdivide(SubdivisionScheme::DooSabin); }},
        {"Tessellate", "grid.off", [](CTessaryDoc& d) { return d.tessellate(); }},
        {"Decimate", "cow.off", [](CTessaryDoc& d) { return d.decimate(1000); }},
    };
    auto pathOf = [&](const char* mesh) {
        return std::string(mesh) == "grid.off" ? dir.file(mesh) : sharedMeshPath(mesh);
    };
    for (const Command& c : commands) {
        std::int64_t allocations = 0;
        std::string after;
        {
            CTessaryDoc doc;
            ASSERT_TRUE(doc.OnOpenDocument(pathOf(c.mesh))) << c.name;
            g_count = 0;
            // A limit the count cannot reach: every allocation is counted and none fails.
            g_failAt = INT64_MAX;
            EXPECT_TRUE(c.run(doc)) << c.name;
            g_failAt = -1;
            allocations = g_count;
            after = savedText(doc, dir);
        }
        ASSERT_GT(allocations, 0) << c.name;
        // Keeps the trials to at most 300 per command. With 3000 allocations the stride is 11,
        // giving 273 trials.
        const std::int64_t stride = allocations / 300 + 1;
        int refused = 0;
        for (std::int64_t k = 0; k < allocations; k += stride) {
            CTessaryDoc doc;
            ASSERT_TRUE(doc.OnOpenDocument(pathOf(c.mesh))) << c.name;
            const std::string before = savedText(doc, dir);
            // Opening and saving are done by now, so k numbers the command's own allocations, as
            // in the counting run.
            g_count = 0;
            g_failAt = k;
            const bool ran = c.run(doc);
            g_failAt = -1;
            if (ran) {
                // An allocation the library could do without (a sort's scratch buffer).
                ASSERT_EQ(savedText(doc, dir), after) << c.name << ", allocation " << k;
                continue;
            }
            ++refused;
            EXPECT_EQ(doc.lastCommandMessage().rfind("Not enough memory: ", 0), 0u) << doc.lastCommandMessage();
            EXPECT_FALSE(doc.IsModified()) << c.name;
            // Equal saved text would not show damage to the links inside the mesh, so these are
            // checked separately, by the check that fits the document's m_bRegular.
            ASSERT_EQ(checkMeshInvariants(doc.mesh(), doc.m_bRegular ? MeshCheck::Consistent : MeshCheck::Structural),
                      "")
                << c.name << ", allocation " << k;
            ASSERT_EQ(savedText(doc, dir), before) << c.name << ", allocation " << k;
        }
        // Without this, a command that never reported a failure would pass through the branch
        // above alone.
        EXPECT_GT(refused, 0) << c.name;
    }
}

}  // namespace
}  // namespace tessary::test
