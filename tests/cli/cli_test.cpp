// tessary-cli's contract: exit statuses, messages on standard error, steps run left to right
// and nothing after a refused step.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process_runner.h"
#include "support/test_support.h"

namespace tessary::test {
namespace {

// Runs the built command-line program as a child process and judges it from outside: by its exit
// status, its two output streams and the files it leaves. The tests go through this wrapper,
// except the locale test, which has to set environment variables and calls runProgram itself. The
// statuses checked are 0 for a finished run, 1 for a wrong command line, 2 for an input that
// cannot be read, 3 for a refused step and 4 for an output that cannot be written. Tests that
// write files do so in a ScratchDir of their own, so they do not depend on each other's order.
ProcessResult cli(const std::vector<std::string>& args) {
    return runProgram(TESSARY_CLI_PATH, args);
}

// The order of the checks shows in the status: missing.off is not created here, so a program that
// opened its input first would end with 2, as in UnreadableInputExitsTwoAndSaysWhy, and not with
// 1.
TEST(Cli, UsageErrorsExitOneBeforeTheFileIsOpened) {
    // The transform has 11 numbers where a full one has 12. A history size of -1 is a usage error,
    // while 0 is accepted by the undo test below. The last case gives two inputs.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"missing.off", "--bogus"},
        {"missing.off", "--save"},
        {"missing.off", "--decimate", "ten"},
        {"missing.off", "--subdivide", "cubic"},
        {"missing.off", "--transform", "1 0 0 0 1 0 0 0 1 0 0"},
        {"missing.off", "--size", "10x10"},
        {"missing.off", "--history-mb", "-1"},
        {"missing.off", "--history-mb"},
        {"a.off", "b.off"},
    };
    for (const auto& args : cases) {
        const ProcessResult r = cli(args);
        // The last argument labels a failure; the empty case needs its own label because back() on
        // an empty vector is undefined.
        EXPECT_EQ(r.exitCode, 1) << (args.empty() ? "(none)" : args.back());
        EXPECT_FALSE(r.err.empty());
        EXPECT_TRUE(r.out.empty());
    }
}

// "--save --info" forgot the path: the step name is not taken for a file name.
TEST(Cli, AStepNameWhereAPathBelongsIsAUsageError) {
    const std::string input = sharedMeshPath("gv-cube.off");
    // With --info swallowed as the path, each of these command lines would be complete and could
    // succeed, so the test wants both the status and the message that names the step.
    for (const char* step :
         {"--save", "--export-stl", "--export-stl-ascii", "--export-ply", "--export-points", "--snapshot"}) {
        const ProcessResult r = cli({input, step, "--info"});
        EXPECT_EQ(r.exitCode, 1) << step;
        EXPECT_NE(r.err.find("not the step --info"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << step;
        // A relative path taken by mistake would land in the working directory, not in a scratch
        // folder, so that is where this looks.
        EXPECT_FALSE(std::filesystem::exists("--info")) << step;
    }
}

// A decimation that stops above its target still succeeds, and says where it stopped.
TEST(Cli, ADecimationThatStopsShortSaysSo) {
    // The target of 4 faces is out of reach for this mesh: the run stops at 11 and still returns
    // 0. Standard error is compared whole, so an extra line fails too, and the later --info must
    // report the same 11 faces.
    const ProcessResult shortOf = cli({sharedMeshPath("holes.off"), "--decimate", "4", "--info"});
    EXPECT_EQ(shortOf.exitCode, 0);
    EXPECT_EQ(shortOf.err, "tessary-cli: --decimate 4: stopped at 11 faces: no collapse left is allowed\n");
    EXPECT_NE(shortOf.out.find("Faces: 11\n"), std::string::npos) << "--info runs after it";

    // The counterpart: a decimation that reaches its target prints no notice.
    const ProcessResult reached = cli({sharedMeshPath("cow.off"), "--decimate", "1000"});
    EXPECT_EQ(reached.exitCode, 0);
    EXPECT_EQ(reached.err, "");
}

TEST(Cli, HelpAndVersionExitZero) {
    EXPECT_EQ(cli({"--help"}).exitCode, 0);
    EXPECT_NE(cli({"--help"}).out.find("Usage: tessary-cli [--progress | --quiet] INPUT [STEP ...]"),
              std::string::npos);
    // The version is asked for after an input that the test does not create, so the option has to
    // win over opening the file.
    const ProcessResult v = cli({"x.off", "--version"});
    EXPECT_EQ(v.exitCode, 0);
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(v.out.rfind("tessary-cli ", 0), 0u);
}

TEST(Cli, UnreadableInputExitsTwoAndSaysWhy) {
    ScratchDir dir;
    writeFile(dir.file("short.off"), "OFF\n3 1 0\n0 0 0\n");
    // The field says holds a piece of the expected message, not the whole text. The second case
    // passes the scratch folder itself as the input.
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {dir.file("missing.off"), "missing.off"},
        {dir.path(), "folder"},
        {dir.file("short.off"), "line 2"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = cli({c.path, "--info"});
        EXPECT_EQ(r.exitCode, 2) << c.path;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << "--info ran after a failed open";
    }
}

TEST(Cli, ARefusedStepStopsTheRun) {
    ScratchDir dir;
    // The cube is refused by STL because it is not a triangle mesh. The --save after it is there
    // to show the stop: b.off would appear if the run went on after the refusal.
    const ProcessResult r =
        cli({sharedMeshPath("gv-cube.off"), "--export-stl", dir.file("a.stl"), "--save", dir.file("b.off")});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("--export-stl"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("not a triangle mesh"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.stl")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("b.off")));
}

TEST(Cli, UndoAndRedoStepThroughTheHistoryAndAreRefusedPastItsEnds) {
    ScratchDir dir;
    const std::string in = sharedMeshPath("gv-octa.off");
    // Call the input S0, the perturbed mesh S1 and its loop subdivision S2. before.off holds S0
    // and after.off S2; two undos give S0 for undone.off, and two redos give S2 for redone.off.
    // One more undo returns to S1, from which butterfly makes other.off.
    const ProcessResult r = cli({in,
                                 "--save",
                                 dir.file("before.off"),
                                 "--seed",
                                 "3",
                                 "--perturb",
                                 "0.1",
                                 "--subdivide",
                                 "loop",
                                 "--save",
                                 dir.file("after.off"),
                                 "--undo",
                                 "--undo",
                                 "--save",
                                 dir.file("undone.off"),
                                 "--redo",
                                 "--redo",
                                 "--save",
                                 dir.file("redone.off"),
                                 "--undo",
                                 "--subdivide",
                                 "butterfly",
                                 "--save",
                                 dir.file("other.off")});
    // This has to hold before the files are compared, since a run that stopped early may have left
    // some of them unwritten.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("undone.off")), readFile(dir.file("before.off")));
    EXPECT_EQ(readFile(dir.file("redone.off")), readFile(dir.file("after.off")));
    // Perturbing with the same seed and then applying butterfly, without a detour through the
    // history, must give the same bytes. So the undo has to restore S1 exactly, not merely a mesh
    // that looks like it.
    const ProcessResult direct =
        cli({in, "--seed", "3", "--perturb", "0.1", "--subdivide", "butterfly", "--save", dir.file("direct.off")});
    ASSERT_EQ(direct.exitCode, 0) << direct.err;
    EXPECT_EQ(readFile(dir.file("other.off")), readFile(dir.file("direct.off")));

    // Refusals at both ends of the history: one undo more than there are commands, a redo with
    // nothing undone, and a redo after a new command has replaced the undone one. With a history
    // size of 0, even the undo of a command just run is refused.
    const struct {
        std::vector<std::string> steps;
        const char* says;
    } refused[] = {
        {{"--undo"}, "--undo: refused: Nothing to undo."},
        {{"--normalize", "--undo", "--undo"}, "--undo: refused: Nothing to undo."},
        {{"--redo"}, "--redo: refused: Nothing to redo."},
        {{"--normalize", "--undo", "--normalize", "--redo"}, "--redo: refused: Nothing to redo."},
        {{"--history-mb", "0", "--normalize", "--undo"}, "--undo: refused: Nothing to undo."},
    };
    for (const auto& k : refused) {
        std::vector<std::string> args{in};
        args.insert(args.end(), k.steps.begin(), k.steps.end());
        // The trailing --save must not run, so never.off shows whether the refusal ended the run.
        args.insert(args.end(), {"--save", dir.file("never.off")});
        const ProcessResult x = cli(args);
        EXPECT_EQ(x.exitCode, 3) << k.says;
        EXPECT_NE(x.err.find(k.says), std::string::npos) << x.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("never.off")));
    }
}

// The run packs no state past its last --undo or --redo: each of them, wherever it stands,
// still reaches back across every command before it, and the commands after it give the
// bytes of a run without any.
TEST(Cli, UndoReachesBackWhereverItStands) {
    ScratchDir dir;
    const std::string in = sharedMeshPath("gv-octa.off");
    const std::string a = dir.file("a.off");
    const std::string b = dir.file("b.off");
    // In each case the mesh saved to a must come back by the time b is saved. The first needs a
    // single undo to pass --info and --stats, so these must not count as commands in the history.
    // The third saves c.off between two undos, which must not disturb the second one. The last
    // ends on a redo, so its a is the subdivided mesh.
    const std::vector<std::vector<std::string>> cases = {
        {"--save", a, "--subdivide", "loop", "--info", "--stats", "--undo", "--save", b},
        {"--subdivide", "loop", "--save", a, "--normalize", "--subdivide", "4-split", "--undo", "--undo", "--save", b},
        {"--save", a, "--subdivide", "loop", "--normalize", "--undo", "--save", dir.file("c.off"), "--undo", "--save",
         b},
        {"--subdivide", "loop", "--save", a, "--undo", "--subdivide", "loop", "--undo", "--redo", "--save", b},
    };
    for (const auto& steps : cases) {
        std::vector<std::string> args{in};
        args.insert(args.end(), steps.begin(), steps.end());
        const ProcessResult r = cli(args);
        // The cases reuse a and b, so a failed run must end the test here, before files left by an
        // earlier case are compared.
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(readFile(b), readFile(a)) << steps[1] << " ... " << steps.back();
    }
    // The undone loop subdivision must leave no trace: the two commands after it have to give the
    // same bytes as a run that begins with them.
    const ProcessResult tail =
        cli({in, "--subdivide", "loop", "--undo", "--subdivide", "catmull-clark", "--normalize", "--save", a});
    const ProcessResult direct = cli({in, "--subdivide", "catmull-clark", "--normalize", "--save", b});
    ASSERT_EQ(tail.exitCode, 0) << tail.err;
    ASSERT_EQ(direct.exitCode, 0) << direct.err;
    EXPECT_EQ(readFile(a), readFile(b));
}

TEST(Cli, AnUnwritableOutputExitsFour) {
    ScratchDir dir;
    // The scratch folder starts without no/dir, and --save is expected to fail there, not to
    // create the missing folders.
    const ProcessResult r = cli({sharedMeshPath("gv-tetra.off"), "--save", dir.file("no/dir/x.off")});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_NE(r.err.find("x.off"), std::string::npos) << r.err;
}

TEST(Cli, StepsRunLeftToRightAndShadingDecidesTheFormat) {
    ScratchDir dir;
    // One mesh is saved three times, with only the shading changed in between. The first save
    // shows the default, and the equality of c.off and a.off shows that --flat fully takes back
    // --smooth.
    const ProcessResult r = cli({sharedMeshPath("gv-tetra.off"), "--save", dir.file("a.off"), "--smooth", "--save",
                                 dir.file("b.off"), "--flat", "--save", dir.file("c.off")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("a.off")).substr(0, 4), "OFF\n");
    EXPECT_EQ(readFile(dir.file("b.off")).substr(0, 5), "NOFF\n");
    EXPECT_EQ(readFile(dir.file("c.off")), readFile(dir.file("a.off")));
}

TEST(Cli, OutputDoesNotFollowTheLocale) {
    ScratchDir dir;
    const std::vector<std::string> args{sharedMeshPath("gv-icosa.off"), "--info", "--save", dir.file("a.off")};
    const ProcessResult plain = runProgram(TESSARY_CLI_PATH, args, {"LC_ALL=C"});
    // Read before the second run, which writes to the same path.
    const std::string saved = readFile(dir.file("a.off"));
    // German writes decimals with a comma, so number formatting that followed the environment
    // would change both the report and the saved file.
    const ProcessResult comma = runProgram(TESSARY_CLI_PATH, args, {"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"});
    ASSERT_EQ(plain.exitCode, 0);
    ASSERT_EQ(comma.exitCode, 0);
    EXPECT_EQ(plain.out, comma.out);
    EXPECT_EQ(readFile(dir.file("a.off")), saved);
    // The first comma must also begin the first comma-and-space pair. In "1,5, 2" the positions
    // are 1 and 3, so a decimal comma there fails; with no comma at all both searches return npos
    // and agree.
    EXPECT_EQ(plain.out.find(','), plain.out.find(", "));  // commas only as separators
}

TEST(Cli, MeshCommandsThatWouldLeaveAnUnreadableFileAreRefused) {
    ScratchDir dir;
    // Three vertices and no faces. The file itself opens, since the expected status is 3 and not
    // 2: it is the step that is refused.
    writeFile(dir.file("points.off"), "OFF\n3 0 0\n0 0 0\n1 0 0\n0 1 0\n");
    // 1e308 and 1e39 are finite as doubles but lie beyond the largest 32-bit float, about 3.4e38,
    // so coordinates made with them could not be stored as floats.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{dir.file("points.off"), "--subdivide", "doo-sabin"}, "The mesh has no faces."},
        {{dir.file("points.off"), "--perturb", "0.1"}, "The mesh has no faces."},
        {{sharedMeshPath("gv-tetra.off"), "--perturb", "1e308"}, "32-bit float"},
        {{sharedMeshPath("gv-tetra.off"), "--transform", "1e39 0 0 0 1 0 0 0 1 0 0 0"}, "32-bit float"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--save", dir.file("out.off")});
        const ProcessResult r = cli(args);
        EXPECT_EQ(r.exitCode, 3) << args[1] << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.off"))) << args[1];
    }
}

// Every export opens again as INPUT and describes the same mesh: same counts, bounds, kind,
// and a closed mesh stays closed (STL by welding its corners).
TEST(Cli, ExportsOpenAgainAsInput) {
    ScratchDir dir;
    struct Case {
        const char* mesh;
        const char* option;
        const char* file;
    };
    // The cube goes only to PLY and OBJ because STL refuses a mesh that is not made of triangles.
    const Case cases[] = {
        {"gv-icosa.off", "--export-stl", "i.stl"},
        {"gv-icosa.off", "--export-stl-ascii", "ia.stl"},
        {"gv-icosa.off", "--export-ply", "i.ply"},
        {"gv-icosa.off", "--export-obj", "i.obj"},
        {"gv-cube.off", "--export-ply", "c.ply"},
        {"gv-cube.off", "--export-obj", "c.obj"},
        {"holes.off", "--export-stl", "h.stl"},
        {"polygon_mesh.off", "--export-obj", "p.obj"},
#if defined(TESSARY_HAS_3MF) || defined(TESSARY_HAS_SCENE_IMPORT)
        {"gv-icosa.off", "--export-3mf", "i.3mf"},
        {"holes.off", "--export-3mf", "h.3mf"},
#endif
    };
    for (const Case& c : cases) {
        // --info stands before the export and describes the source mesh. Its whole output is
        // compared with that of the reopened file, so the report must not contain a file name or
        // format.
        const ProcessResult original = cli({sharedMeshPath(c.mesh), "--info", c.option, dir.file(c.file)});
        ASSERT_EQ(original.exitCode, 0) << c.file << ": " << original.err;
        const ProcessResult again = cli({dir.file(c.file), "--info"});
        ASSERT_EQ(again.exitCode, 0) << c.file << ": " << again.err;
        EXPECT_EQ(again.out, original.out) << c.file;
    }
    // Equal reports alone would also pass if both said the mesh was open, or both lost the quads,
    // so these two facts are checked by their text.
    EXPECT_NE(cli({dir.file("i.stl"), "--info"}).out.find("Closed: yes"), std::string::npos);
    EXPECT_NE(cli({dir.file("c.obj"), "--info"}).out.find("Kind: Quads"), std::string::npos);
}

TEST(Cli, ExportObjRefusesWithoutAFolderAndNeedsAPath) {
    ScratchDir dir;
    // The folder is missing, which makes this a failed write with status 4; leaving out the path
    // below is a usage error with status 1.
    const ProcessResult r = cli({sharedMeshPath("gv-cube.off"), "--export-obj", dir.file("missing/c.obj")});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(cli({sharedMeshPath("gv-cube.off"), "--export-obj"}).exitCode, 1);
}

}  // namespace
}  // namespace tessary::test
