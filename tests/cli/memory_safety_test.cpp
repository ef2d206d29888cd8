// Running out of memory: a command whose result cannot fit is refused with its figures and
// leaves the mesh as it was; nothing ends in an abort.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "child_process.h"
#include "document/tessary_doc.h"
#include "io/off_writer.h"
#include "support/test_support.h"

namespace tessary::test {
namespace {

constexpr std::uint64_t kTwoGiB = std::uint64_t{2} << 30;

// The mesh as saved, reduced to a hash: the text itself would not fit under the limit twice.
std::uint64_t savedFileHash(CTessaryDoc& doc, const ScratchDir& dir) {
    const std::string path = dir.file("snapshot.off");
    if (!writeOff(path, doc.mesh(), true)) {
        return 0;
    }
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    const int fd = open(path.c_str(), O_RDONLY);
    char buffer[65536];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        for (ssize_t i = 0; i < n; ++i) {
            hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ULL;
        }
    }
    close(fd);
    return hash;
}

// tessary-cli under an address-space limit: its exit status (128 + signal when one ended it),
// with its standard error left in `errPath`.
int runCliUnderLimit(const std::vector<std::string>& words, std::uint64_t limit, const std::string& errPath) {
    std::vector<std::string> args = {TESSARY_CLI_PATH};
    for (const std::string& w : words) {
        args.push_back(w);
    }
    return runInChild(
        [&] {
            const int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 2);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            std::vector<char*> argv;
            for (std::string& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            return 127;
        },
        limit);
}

// A grid of 2 x n x n triangles, large enough that the reader and the commands split their
// passes among threads.
std::string gridOff(int n) {
    std::string off = "OFF\n" + std::to_string((n + 1) * (n + 1)) + " " + std::to_string(2 * n * n) + " 0\n";
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            off += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string((i * 7 + j * 3) % 5) + "\n";
        }
    }
    const auto at = [n](int i, int j) { return std::to_string(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            off += "3 " + at(i, j) + " " + at(i + 1, j) + " " + at(i + 1, j + 1) + "\n";
            off += "3 " + at(i, j) + " " + at(i + 1, j + 1) + " " + at(i, j + 1) + "\n";
        }
    }
    return off;
}

// Between "plenty" and "not even the file", every limit ends in a success or in the memory
// refusal of the read (exit 2) or of the step (exit 3): a thread that cannot start or an
// allocation that fails in a worker must not abort the process.
TEST(MemorySafety, EveryLimitGivesASuccessOrACleanRefusal) {
    if (!kCanLimitAddressSpace) {
        GTEST_SKIP() << "no address-space limit under the sanitizers";
    }
    ScratchDir dir;
    const std::string input = dir.file("grid.off");
    writeFile(input, gridOff(300));  // 180,000 faces
    const std::string errPath = dir.file("stderr");
    struct Run {
        std::vector<std::string> args;
        int refusal;  // the exit status of a refusal for want of memory
    };
    const Run runs[] = {{{input, "--info"}, 2}, {{input, "--subdivide", "loop", "--info"}, 3}};
    for (const Run& run : runs) {
        for (std::uint64_t mib = 100; mib <= 1000; mib += 50) {
            const int status = runCliUnderLimit(run.args, mib << 20, errPath);
            const std::string said = readFile(errPath);
            const std::string where = run.args[1] + " under " + std::to_string(mib) + " MiB: " + said;
            if (status == 0) {
                continue;
            }
            const bool memoryRefusal = said.find("memory") != std::string::npos;
            EXPECT_TRUE((status == 2 || status == run.refusal) && memoryRefusal) << "exit " << status << ", " << where;
        }
    }
}

// A vertex tool works on a copy of the mesh, an export on text blocks of many records: with
// no room for them the command is refused in words and the mesh and any old file stay, in the
// window as on the command line (both run this code).
TEST(MemorySafety, ACommandWithoutRoomForItsWorkIsRefusedAndNothingChanges) {
    if (!kCanLimitAddressSpace) {
        GTEST_SKIP() << "no address-space limit under the sanitizers";
    }
    ScratchDir dir;
    writeFile(dir.file("grid.off"), gridOff(300));
    const std::string out = dir.file("out");
    writeFile(out, "old\n");
    struct Case {
        const char* name;
        bool (*run)(CTessaryDoc& doc, const std::string& out);
        bool exports;  // says why in lastError(), else in lastCommandMessage()
        const char* says;
    };
    const Case cases[] = {
        {"normalize", [](CTessaryDoc& d, const std::string&) { return d.normalize(); }, false,
         "Not enough memory: Normalize works on a copy of the mesh"},
        {"perturb", [](CTessaryDoc& d, const std::string&) { return d.perturb(0.01); }, false,
         "Not enough memory: Perturb works on a copy of the mesh"},
        {"PLY", [](CTessaryDoc& d, const std::string& o) { return d.exportPly(o); }, true,
         "not enough memory to write the file"},
        {"OBJ", [](CTessaryDoc& d, const std::string& o) { return d.exportObj(o); }, true,
         "not enough memory to write the file"},
        {"ASCII STL", [](CTessaryDoc& d, const std::string& o) { return d.exportStlAscii(o); }, true,
         "not enough memory to write the file"},
    };
    for (const Case& c : cases) {
        const int status = runInChild([&] {
            // Large blocks of their own pages, given back when freed, and no arenas reserved
            // ahead for threads: what reading the file used is not there to take again.
            mallopt(M_MMAP_THRESHOLD, 128 << 10);
            mallopt(M_ARENA_MAX, 1);
            CTessaryDoc doc;
            if (!doc.OnOpenDocument(dir.file("grid.off"))) {
                return 10;
            }
            doc.SetModifiedFlag(false);
            const std::uint64_t before = savedFileHash(doc, dir);
            long pages = 0;
            if (FILE* f = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(f, "%ld", &pages) != 1) {
                    pages = 0;
                }
                std::fclose(f);
            }
            // Four megabytes above what the process holds: far less than the work needs.
            const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (4 << 20);
            const rlimit r{limit, RLIM_INFINITY};  // the soft limit alone, to be lifted again
            setrlimit(RLIMIT_AS, &r);
            if (c.run(doc, out)) {
                return 11;
            }
            const bool said = (c.exports ? doc.lastError() : doc.lastCommandMessage()) == c.says;
            const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
            setrlimit(RLIMIT_AS, &none);
            if (!said) {
                return 12;
            }
            return !doc.IsModified() && savedFileHash(doc, dir) == before && readFile(out) == "old\n" ? 0 : 13;
        });
        EXPECT_EQ(status, 0) << c.name
                             << ": 11: it ran, 12: another message, 13: the mesh or the old file changed, 125: the "
                                "failure escaped";
    }
}

// Seven Loop steps of a 634-face mesh make 10 million faces, more than 2 GiB can hold.
TEST(MemorySafety, AGrowingCommandThatCannotFitIsRefusedAndTheMeshKept) {
    if (!kCanLimitAddressSpace) {
        GTEST_SKIP() << "no address-space limit under the sanitizers";
    }
    ScratchDir dir;
    const int status = runInChild(
        [&] {
            CTessaryDoc doc;
            if (!doc.OnOpenDocument(sharedMeshPath("eight.off"))) {
                return 10;
            }
            for (int step = 0; step < 6; ++step) {
                if (!doc.subdivide(SubdivisionScheme::Loop)) {
                    return 11;
                }
            }
            doc.SetModifiedFlag(false);
            const std::uint64_t before = savedFileHash(doc, dir);
            if (doc.subdivide(SubdivisionScheme::Loop)) {
                return 12;
            }
            // The size follows the records' layout; the face count follows the scheme.
            const std::string& said = doc.lastCommandMessage();
            if (said.rfind("Not enough memory: Loop subdivision would make 10,387,456 faces, about ", 0) != 0 ||
                said.substr(said.size() - 3) != " GB") {
                return 13;
            }
            // (Not the invariant checker: its tables for 2.6 million faces do not fit beside.)
            if (doc.IsModified() || savedFileHash(doc, dir) != before) {
                return 14;
            }
            return 0;
        },
        kTwoGiB);
    EXPECT_EQ(status, 0) << "11: an early step failed, 12: the step ran, 13: another message, 14: the mesh changed";
}

TEST(MemorySafety, TheCommandLineRefusesWithExitThree) {
    if (!kCanLimitAddressSpace) {
        GTEST_SKIP() << "no address-space limit under the sanitizers";
    }
    ScratchDir dir;
    const std::string errPath = dir.file("stderr");
    const std::string input = sharedMeshPath("eight.off");
    const int status = runInChild(
        [&] {
            const int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 2);
            std::vector<std::string> args = {TESSARY_CLI_PATH, input};
            for (int i = 0; i < 8; ++i) {
                args.insert(args.end(), {"--subdivide", "loop"});
            }
            std::vector<char*> argv;
            for (std::string& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            return 127;
        },
        kTwoGiB);
    EXPECT_EQ(status, 3);
    const std::string said = readFile(errPath);
    // No --undo follows, so the steps keep no undo state: the eighth is the one that does not fit.
    EXPECT_EQ(said.rfind("tessary-cli: --subdivide loop: Not enough memory: Loop subdivision would make 41,549,824 "
                         "faces, about ",
                         0),
              0u)
        << said;
    EXPECT_EQ(said.substr(said.size() - 4), " GB\n") << said;
}

}  // namespace
}  // namespace tessary::test
