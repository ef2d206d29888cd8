// The repair and smoothing steps of tessary-cli: their arguments, their refusals, and the
// chain a user runs on a mesh that an STL round trip has made irregular.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process_runner.h"
#include "support/test_support.h"

namespace tessary::test {
namespace {

// Runs the built command-line program as a separate process and checks what a user would see: the
// exit code, the two output streams and the files it saves. Every test goes through this one
// helper, which passes the arguments on and hands back the collected result. Arguments act from
// left to right, so a single run can save, change, undo and save again. Tests that write files do
// so in a scratch folder of their own.
ProcessResult cli(const std::vector<std::string>& args) {
    return runProgram(TESSARY_CLI_PATH, args);
}

TEST(RepairCli, BadValuesAreUsageErrorsBeforeTheFileIsOpened) {
    const std::vector<std::vector<std::string>> cases = {
        {"missing.off", "--weld"},
        {"missing.off", "--weld", "-0.5"},
        {"missing.off", "--weld", "near"},
        {"missing.off", "--remove-small-components", "0"},
        {"missing.off", "--fill-holes", "2.5"},
        {"missing.off", "--smooth", "laplacian"},
        {"missing.off", "--smooth", "taubin", "0"},
        {"missing.off", "--smooth", "taubin", "many"},
        // Not a method: --smooth is the shading, and the word is no step.
        {"missing.off", "--smooth", "gaussian", "3"},
    };
    for (const auto& args : cases) {
        const ProcessResult r = cli(args);
        // The code tells the kinds of failure apart: 1 is a usage error, while these tests expect
        // 3 for a step that was refused and 4 for a failed save.
        EXPECT_EQ(r.exitCode, 1) << args[1] << " " << args.back();
        EXPECT_FALSE(r.err.empty());
    }
}

TEST(RepairCli, SmoothAloneIsStillTheShadingAndWithAMethodSmoothsTheMesh) {
    ScratchDir dir;
    const std::string in = sharedMeshPath("gv-tetra.off");
    ASSERT_EQ(cli({in, "--smooth", "--save", dir.file("shaded.off")}).exitCode, 0);
    EXPECT_EQ(readFile(dir.file("shaded.off")).rfind("NOFF", 0), 0U);
    const ProcessResult r = cli({in, "--smooth", "taubin", "3", "--save", dir.file("smoothed.off")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // rfind from position 0 can match only at the very start, so a file that begins with NOFF, the
    // header for vertices with normals, would fail here.
    EXPECT_EQ(readFile(dir.file("smoothed.off")).rfind("OFF", 0), 0U);
    EXPECT_NE(readFile(dir.file("smoothed.off")), readFile(sharedMeshPath("gv-tetra.off")));
}

TEST(RepairCli, FillHolesOnAClosedMeshIsRefused) {
    const ProcessResult r = cli({sharedMeshPath("gv-tetra.off"), "--fill-holes", "10", "--info"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("--fill-holes 10: refused: the mesh is closed: it has no holes"), std::string::npos) << r.err;
    // --info comes after the refused step, so empty output shows that the chain stopped there.
    EXPECT_TRUE(r.out.empty());
}

// Two vertices of the cow sit at one point; its STL, read back, joins them into one vertex
// between two fans, and Loop refuses the mesh until it is made regular.
TEST(RepairCli, TheCowReadBackFromStlIsMadeRegularAndLoopSubdividesIt) {
    ScratchDir dir;
    const std::string stl = dir.file("cow.stl");
    ASSERT_EQ(cli({sharedMeshPath("cow.off"), "--export-stl", stl}).exitCode, 0);
    // Shows that the mesh really is refused as read back; without this, the success below would
    // not prove that --make-regular did anything.
    EXPECT_EQ(cli({stl, "--subdivide", "loop"}).exitCode, 3);
    const ProcessResult r =
        cli({stl, "--make-regular", "--info", "--subdivide", "loop", "--export-stl", dir.file("loop.stl")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Regular: yes"), std::string::npos) << r.out;
}

TEST(RepairCli, UndoOfEachStepGivesTheBytesFromBefore) {
    ScratchDir dir;
    const std::string in = sharedMeshPath("holes.off");
    const std::vector<std::vector<std::string>> steps = {
        {"--weld", "0.05"},
        {"--remove-unreferenced"},
        {"--remove-degenerate"},
        {"--remove-small-components", "5"},
        {"--orient"},
        {"--fill-holes", "200"},
        {"--smooth", "laplacian", "2"},
        {"--make-regular"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step[0]);
        // Both files come from one run and one loaded mesh, for example: holes.off --save
        // before.off --weld 0.05 --undo --save after.off. Comparing with holes.off itself would
        // also pick up differences in how the numbers are written.
        std::vector<std::string> args = {in, "--save", dir.file("before.off")};
        args.insert(args.end(), step.begin(), step.end());
        args.insert(args.end(), {"--undo", "--save", dir.file("after.off")});
        const ProcessResult r = cli(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(readFile(dir.file("after.off")), readFile(dir.file("before.off")));
    }
}

TEST(RepairCli, HelpListsEveryStep) {
    const std::string help = cli({"--help"}).out;
    for (const char* step :
         {"--weld TOL", "--remove-unreferenced", "--remove-degenerate", "--remove-small-components N", "--orient",
          "--fill-holes N", "--smooth laplacian|taubin K", "--make-regular"}) {
        EXPECT_NE(help.find(step), std::string::npos) << step;
    }
}

}  // namespace
}  // namespace tessary::test
