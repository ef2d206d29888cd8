// SIGINT and SIGTERM while the scene importer's process works: the run stops at once with
// 130 or 143, and no importer is left behind. The importer is held before its import (the
// test's stall), so that the signal surely lands while it runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>

#include "cli/command_line.h"
#include "cli/interrupt_watch.h"
#include "cli/step_progress.h"
#include "cli/step_runner.h"
#include "document/tessary_doc.h"
#include "io/scene_reader.h"
#include "process_runner.h"
#include "support/test_support.h"

namespace tessary::test {
namespace {

const char* kTriangleGltf =
    R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
    R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"buffers":[{"byteLength":36,"uri":"%s"}],)"
    R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36}],)"
    R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"}]})";

std::string gltfNaming(const std::string& uri) {
    std::string s = kTriangleGltf;
    s.replace(s.find("%s"), 2, uri);
    return s;
}

TEST(SceneImportSignals, ASignalStopsTheRunAtOnceAndEndsTheImporter) {
    ScratchDir dir;
    const std::string scene = dir.file("t.gltf");
    writeFile(scene, gltfNaming("t.bin"));
    for (const int sig : {SIGINT, SIGTERM}) {
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const std::string errPath = dir.file("stderr");
        const pid_t run = fork();
        if (run == 0) {
            alarm(20);  // a run that ignores the signal shows as SIGALRM, not as a hang
            setSceneImportTrials({report[1], 0, 0});
            std::ofstream err(errPath);
            std::ofstream out("/dev/null");
            static cli::StepProgress progress(err, false);
            static cli::InterruptWatch watch(progress);
            std::string usage;
            const auto cl = cli::parseCommandLine({scene, "--info"}, usage);
            CTessaryDoc doc;
            const int status = cli::runCommandLine(doc, *cl, out, err, nullptr, {&progress, &watch.signal()});
            err.flush();
            _exit(status);
        }
        pid_t importer = 0;
        ASSERT_EQ(read(report[0], &importer, sizeof importer), static_cast<ssize_t>(sizeof importer));
        const auto sent = std::chrono::steady_clock::now();
        kill(run, sig);
        int status = 0;
        waitpid(run, &status, 0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        close(report[0]);
        close(report[1]);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
        EXPECT_LT(seconds, 0.5);
        EXPECT_TRUE(kill(importer, 0) != 0 && errno == ESRCH) << "the importer was left running";
        EXPECT_NE(readFile(errPath).find(sig == SIGINT ? "stopped by SIGINT" : "stopped by SIGTERM"), std::string::npos)
            << readFile(errPath);
    }
}

// A FIFO where the scene names its buffer would block whoever opens it for reading: it is
// refused at once, by name.
TEST(SceneImportSignals, AFifoNamedByASceneIsRefusedWithoutWaiting) {
    ScratchDir dir;
    ASSERT_EQ(mkfifo(dir.file("t.bin").c_str(), 0600), 0);
    writeFile(dir.file("t.gltf"), gltfNaming("t.bin"));
    const ProcessResult r = runProgram(TESSARY_CLI_PATH, {dir.file("t.gltf"), "--info"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("its reference \"t.bin\" is not a regular file"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tessary::test
