// Reading input that is not what it seems: a FIFO, a socket or a device, a file rewritten
// while it is read, a file or a mesh larger than memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "child_process.h"
#include "document/tessary_doc.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace tessary::test {
namespace {

// 0 when the document refuses `path` with a message containing `expected`.
int refusesWith(const std::string& path, const std::string& expected) {
    CTessaryDoc doc;
    if (doc.OnOpenDocument(path)) {
        return 1;
    }
    return doc.lastError().find(expected) != std::string::npos ? 0 : 2;
}

TEST(InputSafety, NonRegularFilesAreRefusedWithoutBlocking) {
    ScratchDir dir;
    const std::string fifo = dir.file("pipe.off");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = dir.file("socket.off");
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    // Opening the FIFO for reading would wait for a writer that never comes.
    for (const std::string& path : {fifo, socketPath, std::string("/dev/zero"), std::string("/dev/null")}) {
        EXPECT_EQ(runInChild([&] { return refusesWith(path, "not a regular file"); }), 0) << path;
    }
    EXPECT_EQ(runInChild([&] { return refusesWith(dir.path(), "it is a folder, not a file"); }), 0);
    close(sock);
}

// A file that another program keeps truncating and rewriting while we read it: every open
// either reads a mesh or refuses the file with a reason, and the reader is never killed.
TEST(InputSafety, AFileRewrittenWhileItIsReadNeverKillsTheReader) {
    ScratchDir dir;
    std::string mesh = "OFF\n40000 40000 0\n";
    for (int i = 0; i < 40000; ++i) {
        mesh += std::to_string(i) + " 0.5 0.25\n";
    }
    for (int i = 0; i < 40000; ++i) {
        mesh += "3 " + std::to_string(i) + " " + std::to_string((i + 1) % 40000) + " " +
                std::to_string((i + 2) % 40000) + "\n";
    }
    const std::string path = dir.file("changing.off");
    writeFile(path, mesh);

    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // As cp does: truncate, then write the content anew in pieces.
        for (;;) {
            const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
            for (std::size_t at = 0; fd >= 0 && at < mesh.size(); at += 65536) {
                if (write(fd, mesh.data() + at, std::min<std::size_t>(65536, mesh.size() - at)) < 0) {
                    break;
                }
            }
            close(fd);
        }
    }
    const int status = runInChild([&] {
        int opened = 0;
        for (int round = 0; round < 1000; ++round) {
            CTessaryDoc doc;
            if (doc.OnOpenDocument(path)) {
                ++opened;
                if (checkMeshInvariants(doc.mesh(), doc.m_bRegular ? MeshCheck::Consistent : MeshCheck::Structural) !=
                    "") {
                    return 3;
                }
            } else if (doc.lastError().empty()) {
                return 4;
            }
        }
        return 0;
    });
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    EXPECT_EQ(status, 0) << "3: a read mesh broke the invariants, 4: a refusal without a reason, 135: SIGBUS";
}

TEST(InputSafety, AFileLargerThanTheMemoryLimitIsRefused) {
    if (!kCanLimitAddressSpace) {
        GTEST_SKIP() << "no address-space limit under the sanitizers";
    }
    ScratchDir dir;
    const std::string path = dir.file("huge.off");
    writeFile(path, "OFF\n3 1 0\n");
    fs::resize_file(path, std::uintmax_t{2200} << 20);  // sparse: takes no disk
    EXPECT_EQ(runInChild([&] { return refusesWith(path, "not enough memory to read the file (2.3 GB)"); },
                         std::uint64_t{1} << 30),
              0);
}

// The counts fit the file, but the arrays and records for them do not fit what the limit
// leaves once the file is read: refused from the counts, before anything is allocated for them.
TEST(InputSafety, AMeshLargerThanTheMemoryLimitIsRefusedBeforeAllocating) {
    if (!kCanLimitAddressSpace) {
        GTEST_SKIP() << "no address-space limit under the sanitizers";
    }
    ScratchDir dir;
    const std::string path = dir.file("many.off");
    writeFile(path, "OFF\n50000000 50000000 0\n");
    fs::resize_file(path, std::uintmax_t{600} << 20);
    EXPECT_EQ(runInChild([&] { return refusesWith(path, "line 2: not enough memory for 50,000,000 vertices"); },
                         std::uint64_t{900} << 20),
              0);
}

}  // namespace
}  // namespace tessary::test
