// What no file and no failure may do: destroy a saved file, leave a failed save looking
// saved, allocate what a file cannot hold, or grow memory across repeated opens.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "child_process.h"
#include "document/tessary_doc.h"
#include "io/output_file.h"
#include "process_runner.h"
#include "support/process_memory.h"
#include "support/test_support.h"

extern char** environ;

namespace fs = std::filesystem;

namespace tessary::test {
namespace {

// A closed torus of 2·n·n triangles as OFF text.
std::string torusOff(int n) {
    std::string text = "OFF\n" + std::to_string(n * n) + " " + std::to_string(2 * n * n) + " 0\n";
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double u = 6.283185307 * i / n;
            const double v = 6.283185307 * j / n;
            const double r = 2.0 + 0.5 * std::cos(v);
            text += std::to_string(r * std::cos(u)) + " " + std::to_string(r * std::sin(u)) + " " +
                    std::to_string(0.5 * std::sin(v)) + "\n";
        }
    }
    auto at = [n](int i, int j) { return std::to_string(((i + n) % n) * n + (j + n) % n); };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            text += "3 " + at(i, j) + " " + at(i + 1, j) + " " + at(i + 1, j + 1) + "\n";
            text += "3 " + at(i, j) + " " + at(i + 1, j + 1) + " " + at(i, j + 1) + "\n";
        }
    }
    return text;
}

// What a process has read through read() and its kin, in bytes, from its /proc/<pid>/io;
// -1 when the count is not there.
long long bytesRead(const std::string& ioFile) {
    std::ifstream io(ioFile);
    std::string line;
    while (std::getline(io, line)) {
        if (line.rfind("rchar:", 0) == 0) {
            return std::stoll(line.substr(6));
        }
    }
    return -1;
}

// Everything in `dir` but the names given.
std::vector<std::string> strayFiles(const std::string& dir, std::initializer_list<std::string> expected) {
    std::vector<std::string> stray;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
            stray.push_back(name);
        }
    }
    return stray;
}

// SIGKILL cannot be caught: the save writes into an unnamed file, which the kernel drops with
// the process. The child is killed half-way through writing a mesh.
TEST(SaveSafety, KillingTheWriterMidSaveKeepsTheOldFileAndLeavesNothing) {
    ScratchDir dir;
    const std::string target = dir.file("target.off");
    writeFile(target, "the old file\n");
    const std::string mesh = torusOff(100);

    const int status = runInChild([&] {
        OutputFile file;
        if (!file.open(target)) {
            return 1;
        }
        file.write(mesh.substr(0, mesh.size() / 2));
        kill(getpid(), SIGKILL);
        return 2;
    });
    EXPECT_EQ(status, 128 + SIGKILL) << "1: the file could not be opened";
    EXPECT_EQ(readFile(target), "the old file\n");
    EXPECT_EQ(strayFiles(dir.path(), {"target.off"}), std::vector<std::string>{});
}

// A full disk, simulated with a file-size limit in a child process: the save fails, the old
// file is intact, no temporary file is left, and the document stays modified.
TEST(SaveSafety, AFullDiskFailsTheSaveAndKeepsTheDocumentModified) {
    ScratchDir dir;
    writeFile(dir.file("mesh.off"), torusOff(60));
    const std::string target = dir.file("target.off");
    writeFile(target, "the old file\n");

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // No SIGXFSZ handling here: the writer itself must keep the limit from killing it.
        const rlimit limit{16 * 1024, 16 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        CTessaryDoc doc;
        if (!doc.OnOpenDocument(dir.file("mesh.off"))) {
            _exit(10);
        }
        doc.SetModifiedFlag(true);
        if (doc.DoSave(target)) {
            _exit(11);
        }
        if (!doc.IsModified() || doc.lastError().empty()) {
            _exit(12);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: open failed, 11: the save claimed success, 12: not modified";
    EXPECT_EQ(readFile(target), "the old file\n");
    EXPECT_EQ(strayFiles(dir.path(), {"mesh.off", "target.off"}), std::vector<std::string>{});
}

struct CliRun {
    int status = -1;      // the exit status, -1 when the program did not exit
    long long read = -1;  // bytes read through read() and its kin
    std::string errors;
};

// Runs `tessary-cli <path> --info` and counts the bytes it read.
CliRun runInfo(const std::string& path, const std::string& errorsPath) {
    CliRun run;
    const std::string cli = TESSARY_CLI_PATH;
    char* argv[] = {const_cast<char*>(cli.c_str()), const_cast<char*>(path.c_str()), const_cast<char*>("--info"),
                    nullptr};
    posix_spawn_file_actions_t outputs;
    posix_spawn_file_actions_init(&outputs);
    posix_spawn_file_actions_addopen(&outputs, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&outputs, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, cli.c_str(), &outputs, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&outputs);
    if (spawned != 0) {
        return run;
    }
    // The kernel keeps an ended process's byte counts until it is reaped.
    siginfo_t ended{};
    if (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) == 0) {
        run.read = bytesRead("/proc/" + std::to_string(pid) + "/io");
        run.status = ended.si_code == CLD_EXITED ? ended.si_status : -1;
    }
    waitpid(pid, nullptr, 0);
    run.errors = readFile(errorsPath);
    return run;
}

// Measured in bytes read, not in seconds, so that a busy machine cannot fail it: what is no
// mesh is refused from its first bytes, whatever its size and its name.
TEST(HostileFiles, BinaryDataIsRefusedFromItsFirstBytes) {
    ScratchDir dir;
    const std::string zeros = dir.file("zeros.off");
    { std::ofstream(zeros, std::ios::binary); }
    fs::resize_file(zeros, std::uintmax_t{1} << 30);  // sparse: takes no disk

    std::string noise(std::size_t{8} << 20, '\0');
    std::mt19937 random(7);
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    struct Case {
        std::string file;
        const char* says;
    };
    const Case cases[] = {
        {"zeros.off", "binary data: not an OFF file"},
        {"noise.off", "binary data: not an OFF file"},
        {"noise.obj", "binary data: not an OBJ file"},
        {"noise.stl", "(it is cut short, or it is not an STL file)"},
        {"noise.ply", "not a PLY file"},
        {"noise", "binary data that is not a mesh format"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.file);
        if (c.file != "zeros.off") {
            writeFile(path, noise);
        }
        const CliRun run = runInfo(path, dir.file("stderr"));
        EXPECT_EQ(run.status, 2) << c.file;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << c.file << ": " << run.errors;
        ASSERT_GE(run.read, 0) << "no byte count in /proc/<pid>/io";
        EXPECT_LT(run.read, 1 << 20) << c.file << ": bytes read before the refusal";
    }
}

TEST(HostileFiles, HugeCountsInATinyFileAllocateNothing) {
    ScratchDir dir;
    writeFile(dir.file("huge.off"), "OFF\n2147483647 2147483647 0\n0 0 0\n");
    // Under a 512 MiB address-space limit an attempt to reserve for the counts would fail
    // loudly; the reader must refuse from the file size alone.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
#if !defined(__SANITIZE_ADDRESS__)
        const rlimit limit{512u << 20, 512u << 20};
        setrlimit(RLIMIT_AS, &limit);
#endif
        CTessaryDoc doc;
        const bool opened = doc.OnOpenDocument(dir.file("huge.off"));
        _exit(!opened && doc.lastError().find("cannot fit") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(RepeatedUse, OpeningFileAfterFileDoesNotGrowMemory) {
    ScratchDir dir;
    writeFile(dir.file("torus.off"), torusOff(100));
    writeFile(dir.file("bad.off"), "OFF\n3 1 0\n0 0 0\n1 0 0\n");
    struct Input {
        std::string path;
        bool opens;
    };
    const Input inputs[] = {{dir.file("torus.off"), true},
                            {sharedMeshPath("cow.off"), true},
                            {dir.file("bad.off"), false},
                            {sharedMeshPath("gv-dodec.off"), true},
                            {sharedMeshPath("polygon_mesh.off"), true}};
    std::string missing;
    for (const Input& input : inputs) {
        missing += fs::is_regular_file(input.path) ? "" : " " + input.path;
    }
    ASSERT_EQ(missing, "") << "missing test inputs";
    CTessaryDoc doc;
    long afterWarmUp = 0;
    for (int round = 0; round < 200; ++round) {
        const Input& input = inputs[round % std::size(inputs)];
        const std::string& f = input.path;
        ASSERT_EQ(doc.OnOpenDocument(f), input.opens) << f << ": " << doc.lastError();
        if (doc.m_bHasMesh) {
            ASSERT_EQ(checkMeshInvariants(doc.mesh(), doc.m_bRegular ? MeshCheck::Consistent : MeshCheck::Structural),
                      "")
                << f;
        }
        // The arrays hold the open mesh's records alone (none when the open failed).
        EXPECT_EQ(doc.mesh().memoryBytes() == 0, doc.mesh().isEmpty()) << f;
        if (round == 19) {
            afterWarmUp = residentKiB();
        }
    }
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer holds freed memory in quarantine, so resident size says nothing here;
    // its leak check at exit does the job instead.
    (void)afterWarmUp;
#else
    EXPECT_LT(residentKiB() - afterWarmUp, 8 * 1024) << "memory grew by more than 8 MiB over 180 opens";
#endif
}

}  // namespace
}  // namespace tessary::test
