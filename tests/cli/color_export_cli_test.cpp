// tessary-cli --colors: each coloured format written again keeps every colour byte, vertex and
// face colours where they were; without the flag the exports hold the shape alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "io/mesh_reader.h"
#include "io/three_mf_writer.h"
#include "process_runner.h"
#include "support/placed_colors.h"
#include "support/test_support.h"

namespace tessary::test {
namespace {

// Checks what the --colors flag does to exports and saves. The program under test writes the
// files, and this helper reads them back inside the test process with the library's reader,
// reducing a mesh to its placed vertex and face colours. The round-trip test compares these
// between input and output, then exports to the same path without the flag and expects none. The
// other two tests look at the messages and at the text of the OBJ file instead.
PlacedColors colorsOfFile(const std::string& path) {
    Mesh mesh;
    MeshFlags flags{};
    MeshFileKind kind;
    MeshReadError error;
    EXPECT_TRUE(readMeshFile(path, mesh, flags, kind, &error)) << path << ": " << error.message;
    EXPECT_MESH_VALID(mesh);
    return placedColors(mesh);
}

// A 3MF package of a tetrahedron with a colour a vertex, transparent black among them.
std::string writeThreeMfInput(const ScratchDir& dir) {
    Mesh tetrahedron;
    buildTetrahedron(tetrahedron);
    // One entry for each of the four vertices. {1, 2, 3, 4} differs in each channel, so swapped
    // channels or a dropped alpha would show, and {0, 0, 0, 0} would vanish if zero were taken to
    // mean no colour.
    tetrahedron.setVertexColors({{0, 0, 0, 0}, {255, 0, 0, 255}, {1, 2, 3, 4}, {250, 128, 7, 255}});
    const std::string path = dir.file("in.3mf");
    std::string error;
    // The input is made with the library's writer, not with the command-line program, so the
    // program starts from a file it did not export.
    EXPECT_TRUE(writeThreeMf(path, tetrahedron, "in", &error)) << error;
    return path;
}

TEST(ColorExport, EachRoundTripKeepsEveryColourByteAndOnlyWhenAsked) {
    ScratchDir dir;
    struct Case {
        const char* input;
        std::string text;  // the input's bytes, or empty for a file made otherwise
        const char* option;
        const char* output;
        bool vertexColors;
        bool faceColors;
    };
    // The PLY case has colours with alpha on both vertices and faces. The OBJ case gives
    // fractions, such as 0.2 for byte 51, which must survive being written and read again. The
    // COFF case mixes whole numbers and fractions in one file. The two flags at the end tell which
    // kinds of colour the input must have once read.
    std::vector<Case> cases = {
        {"in.ply",
         "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
         "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n"
         "element face 2\nproperty list uchar int vertex_indices\nproperty uchar red\nproperty uchar green\n"
         "property uchar blue\nproperty uchar alpha\nend_header\n0 0 0 255 0 0 255\n1 0 0 0 255 0 128\n"
         "1 1 0 1 2 3 4\n0 1 0 0 0 0 0\n3 0 1 2 10 20 30 40\n3 0 2 3 0 0 0 0\n",
         "--export-ply", "ply-out.ply", true, true},
        {"in.obj", "v 0 0 0 1 0 0\nv 1 0 0 0 0.5 0.25\nv 1 1 0 0.2 0.4 0.6\nv 0 1 0 0 0 0\nf 1 2 3\nf 1 3 4\n",
         "--export-obj", "obj-out.obj", true, false},
        {"in.off", "COFF\n4 2 0\n0 0 0 1 0 0\n1 0 0 0 255 0\n1 1 0 0.2 0.4 0.6\n0 1 0 7 8 9\n3 0 1 2\n3 0 2 3\n",
         "--export-ply", "coff-out.ply", true, false},
    };
#ifdef TESSARY_HAS_3MF
    // The text stays empty because a 3MF package is not plain text; the loop below builds it by
    // its name.
    cases.push_back({"in.3mf", "", "--export-3mf", "3mf-out.3mf", true, false});
#endif
#ifdef TESSARY_HAS_SCENE_IMPORT
    // This input comes from the test data folder and is exported as PLY, so the colours have to
    // cross from one format to another.
    cases.push_back({"colored-square.gltf", "", "--export-ply", "gltf-out.ply", true, false});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        std::string input = dir.file(c.input);
        if (!c.text.empty()) {
            writeFile(input, c.text);
        } else if (std::string(c.input) == "in.3mf") {
            input = writeThreeMfInput(dir);
        } else {
            input = std::string(TESSARY_TEST_DATA_DIR) + "/" + c.input;
        }
        const PlacedColors read = colorsOfFile(input);
        // Without these two checks, a reader that dropped the colours would give two empty lists,
        // and the comparison below would pass without testing anything.
        ASSERT_EQ(!read.vertices.empty(), c.vertexColors);
        ASSERT_EQ(!read.faces.empty(), c.faceColors);

        const std::string output = dir.file(c.output);
        // The flag follows the export step and must still apply to it, so it works on the run as a
        // whole and not from its place onwards.
        const ProcessResult r = runProgram(TESSARY_CLI_PATH, {input, c.option, output, "--colors"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const PlacedColors written = colorsOfFile(output);
        EXPECT_EQ(written.vertices, read.vertices);
        EXPECT_EQ(written.faces, read.faces);

        // The same output path is used again, so the coloured file has to be replaced by one that
        // holds the shape alone.
        const ProcessResult plain = runProgram(TESSARY_CLI_PATH, {input, c.option, output});
        ASSERT_EQ(plain.exitCode, 0) << plain.err;
        const PlacedColors none = colorsOfFile(output);
        EXPECT_TRUE(none.vertices.empty() && none.faces.empty());
    }
}

// An OFF save of a coloured mesh says once that OFF keeps none, on that step's line alone.
TEST(ColorExport, AnOffSaveSaysOnceThatTheColoursStayBehind) {
    ScratchDir dir;
    const std::string input = dir.file("in.obj");
    writeFile(input, "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0 0 0 1\nf 1 2 3\n");
    // Two OFF saves in one run, with a command between them. Standard error is compared whole
    // below, so a second notice for b.off, or one from another step, would fail.
    const ProcessResult r = runProgram(TESSARY_CLI_PATH, {input, "--colors", "--save", dir.file("a.off"), "--perturb",
                                                          "0.1", "--save", dir.file("b.off"), "--normalize"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "tessary-cli: --save " + dir.file("a.off") +
                         ": OFF keeps no colours: Export PLY keeps them (so "
                         "does Export OBJ)\n");
    // The mesh still has colours here, but without --colors nobody asked to keep them, so the save
    // must stay silent.
    const ProcessResult plain = runProgram(TESSARY_CLI_PATH, {input, "--save", dir.file("a.off"), "--perturb", "0.1"});
    EXPECT_EQ(plain.err, "");
}

// Taken wherever it stands, but never as a file name.
TEST(ColorExport, TheFlagStandsAnywhereButWhereAPathBelongs) {
    ScratchDir dir;
    const std::string input = dir.file("in.obj");
    writeFile(input, "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0 0 0 1\nf 1 2 3\n");
    // The flag is tried at both ends: before the input, where it must not be taken for the file
    // name, and after the last step.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--colors", input, "--export-obj", dir.file("a.obj")},
          std::vector<std::string>{input, "--export-obj", dir.file("a.obj"), "--colors"}}) {
        const ProcessResult r = runProgram(TESSARY_CLI_PATH, args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The vertex line has six numbers, the position and then the colour, so it is found only
        // if the colours were written.
        EXPECT_NE(readFile(dir.file("a.obj")).find("v 0 0 0 1 0 0\n"), std::string::npos);
    }
    // Here --colors stands where the path belongs. It must be reported as a step name and not used
    // as an output file, as with the steps in cli_test.cpp.
    const ProcessResult forgotten = runProgram(TESSARY_CLI_PATH, {input, "--export-obj", "--colors"});
    EXPECT_EQ(forgotten.exitCode, 1);
    EXPECT_NE(forgotten.err.find("not the step --colors"), std::string::npos) << forgotten.err;
}

}  // namespace
}  // namespace tessary::test
