// Hostile 3MF packages: components that nest without end or multiply past any mesh, and
// transforms that throw points past what a float holds, are refused with their reason, in the
// reading process as in the child; and the library runs in a child that a crash, the time
// limit or a cancel ends, the file refused in our words.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "io/child_reader.h"
#include "io/mesh_reader.h"
#include "io/three_mf_reader.h"
#include "mesh/mesh.h"
#include "support/recorded_progress.h"
#include "support/test_support.h"

namespace tessary::test {
namespace {

std::string fixture(const std::string& name) {
    return readFile(std::string(TESSARY_TEST_DATA_DIR) + "/three_mf/" + name);
}

bool readThroughTheProgram(const std::string& bytes, MeshReadError& error) {
    Mesh mesh;
    MeshFlags flags{};
    MeshFileKind kind;
    const bool ok = readMeshData(bytes.data(), bytes.size(), "hostile.3mf", mesh, flags, kind, &error);
    EXPECT_EQ(checkMeshInvariants(mesh, MeshCheck::Structural), "");
    return ok;
}

TEST(HostileThreeMf, IsRefusedWithItsReasonInProcessAndThroughTheChild) {
    struct Case {
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        // A mesh of 1024 triangles under 20 levels each holding the one below twice: 2^30
        // triangles, counted before one is placed.
        {"component-fan-wide.3mf", "the 3MF file's build places more than 715827882 triangles"},
        {"component-chain-100.3mf", "the 3MF file's components nest deeper than 64 levels"},
        {"transform-nan.3mf", "vertex 0 of a 3MF mesh object is placed at no finite point"},
        {"transform-overflow.3mf", "vertex 0 of a 3MF mesh object is placed at no finite point"},
        // The library itself refuses a component that names itself or an object yet to come,
        // and a part of the package that names another that names it.
        {"self-component.3mf", "Could not find Object associated to Component"},
        {"component-cycle.3mf", "Could not find Object associated to Component"},
        {"production-parts-cycle.3mf", "References in production extension go deeper than one level"},
    };
    for (const Case& c : cases) {
        const std::string bytes = fixture(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        IndexedPolygons polygons;
        MeshReadError inProcess;
        EXPECT_FALSE(readThreeMfInThisProcess(bytes.data(), bytes.size(), polygons, &inProcess, noProgress()))
            << c.file;
        EXPECT_NE(inProcess.message.find(c.says), std::string::npos) << c.file << ": " << inProcess.message;
        MeshReadError throughChild;
        EXPECT_FALSE(readThroughTheProgram(bytes, throughChild)) << c.file;
        EXPECT_EQ(throughChild.message, inProcess.message) << c.file;
    }
}

class StalledThreeMfRead : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pipe(report_), 0); }
    void TearDown() override {
        setChildReadTrials({});
        close(report_[0]);
        close(report_[1]);
    }
    pid_t readerPid() const {
        pid_t pid = 0;
        return read(report_[0], &pid, sizeof pid) == static_cast<ssize_t>(sizeof pid) ? pid : 0;
    }
    int report_[2] = {-1, -1};
};

// 40 levels of components, each holding the one below twice: 2^40 triangles from 1.4 kB, and
// the library's own check of the package walks every one of them. Only its time limit ends it
// (one second here; 2^40 steps take hours on any machine).
TEST_F(StalledThreeMfRead, AComponentFanThatNeverEndsIsStoppedByTheTimeLimit) {
    setChildReadTrials({-1, 1.0, 0});
    const std::string bytes = fixture("component-fan.3mf");
    MeshReadError error;
    EXPECT_FALSE(readThroughTheProgram(bytes, error));
    EXPECT_EQ(error.message,
              "the 3MF reader took longer than 1 s on this file: it is damaged or not a 3MF package it can read");
}

bool processGone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// The shared child: whatever ends the read before it answers is a refusal in the reader's
// words, never the end of the program.
TEST(ChildReader, ACrashOrAFailedAllocationInTheReaderIsARefusal) {
    const ChildReaderWords words{"3MF reader", "3MF package"};
    const ChildMemory memory{std::uint64_t{64} << 20, 1};
    struct Case {
        const char* name;
        ChildRead read;
        const char* says;
    };
    const Case cases[] = {
        // (An abort, which the sanitizers leave as it is: they turn a SIGSEGV into one.)
        {"a crash", [](IndexedPolygons&, MeshReadError&, const AdmitReference&) -> bool { std::abort(); },
         "the 3MF reader failed on this file (Aborted): it is damaged or not a 3MF package it can read"},
        {"an exit without an answer", [](IndexedPolygons&, MeshReadError&, const AdmitReference&) -> bool { _exit(0); },
         "the 3MF reader failed on this file: it is damaged or not a 3MF package it can read"},
        {"memory refused",
         [](IndexedPolygons&, MeshReadError&, const AdmitReference&) -> bool { throw std::bad_alloc(); },
         "the 3MF package needs more memory than Tessary allows an imported file"},
    };
    for (const Case& c : cases) {
        IndexedPolygons out;
        out.coords = {1, 2, 3};
        MeshReadError error;
        EXPECT_FALSE(readInChild(c.read, 100, words, memory, out, &error, nullptr)) << c.name;
        EXPECT_EQ(error.message, c.says) << c.name;
        EXPECT_EQ(out.coords.size(), 3u) << c.name << ": a refusal leaves the caller's polygons alone";
    }
}

// The colours come back with the polygons, as for scenes.
TEST(ChildReader, ThePolygonsAndTheirColoursComeBackWhole) {
    const ChildRead read = [](IndexedPolygons& out, MeshReadError&, const AdmitReference&) {
        const float p[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        for (const auto& v : p) {
            out.addVertex(v);
        }
        out.indices = {0, 1, 2};
        out.endFace();
        out.faceColors = {{0, 0, 0, 0}};  // transparent black is a colour
        return true;
    };
    IndexedPolygons out;
    MeshReadError error;
    ASSERT_TRUE(
        readInChild(read, 100, {"3MF reader", "3MF package"}, {std::uint64_t{64} << 20, 1}, out, &error, nullptr))
        << error.message;
    EXPECT_EQ(out.coords, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(out.indices, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(out.starts, (std::vector<std::size_t>{0, 3}));
    ASSERT_EQ(out.faceColors.size(), 1u);
    EXPECT_EQ(out.faceColors[0], (Rgba{0, 0, 0, 0}));
    EXPECT_TRUE(out.vertexColors.empty());
}

// The library has no check point of its own inside a read: a cancel ends its process.
TEST_F(StalledThreeMfRead, ACancelEndsTheReaderAtOnce) {
    setChildReadTrials({report_[1], 0, 0});
    const std::string bytes = fixture("component-chain-100.3mf");
    RecordedProgress progress;
    pid_t reader = 0;
    std::thread canceller([&] {
        reader = readerPid();
        progress.requestCancel();
    });
    IndexedPolygons polygons;
    MeshReadError error;
    EXPECT_THROW(readThreeMfPolygons(bytes.data(), bytes.size(), polygons, &error, progress), OperationCancelled);
    canceller.join();
    ASSERT_GT(reader, 0);
    EXPECT_TRUE(processGone(reader)) << "the reader was left running";
}

}  // namespace
}  // namespace tessary::test
