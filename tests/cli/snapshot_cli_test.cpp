// tessary-cli --snapshot, run as a user runs it, with no X display: the picture's layout, the
// default view showing the mesh on the background, colours from the profile, and exit 4
// when there is no OpenGL at all.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "io/bitmap_writer.h"
#include "support/picture_files.h"
#include "support/test_support.h"

namespace tessary {
namespace {

struct CliRun {
    int status = -1;
    std::string err;
};

// `environment` is prepended as VAR=value words; DISPLAY is always removed.
CliRun runCli(const test::ScratchDir& dir, const std::string& environment, const std::string& args) {
    const std::string errPath = dir.file("stderr.txt");
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME='" + dir.path() + "/config' " +
                                environment + " '" TESSARY_CLI_PATH "' " + args + " 2>'" + errPath + "'";
    const int raw = std::system(command.c_str());
    CliRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = std::filesystem::exists(errPath) ? test::readFile(errPath) : "";
    return r;
}

struct Bgr {
    int b, g, r;
};

std::uint32_t le32(const std::string& f, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(f[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(f[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(f[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(f[at + 3])) << 24;
}

// Pixel (x, y) counted from the bottom left, as the file stores rows.
Bgr pixel(const std::string& f, int width, int x, int y) {
    const std::size_t at = 54 + static_cast<std::size_t>(bitmapRowBytes(width)) * static_cast<std::size_t>(y) +
                           3 * static_cast<std::size_t>(x);
    return {static_cast<unsigned char>(f[at]), static_cast<unsigned char>(f[at + 1]),
            static_cast<unsigned char>(f[at + 2])};
}

const std::string kCube = test::sharedMeshPath("gv-cube.off");

// The shared cube without the face colours of its file, so that it shows the materials.
std::string plainCube(const test::ScratchDir& dir) {
    const std::string path = dir.file("cube.off");
    test::writeFile(path,
                    "OFF\n8 6 12\n"
                    "1.632993 0 1.154701\n0 1.632993 1.154701\n-1.632993 0 1.154701\n0 -1.632993 1.154701\n"
                    "1.632993 0 -1.154701\n0 1.632993 -1.154701\n-1.632993 0 -1.154701\n0 -1.632993 -1.154701\n"
                    "4 0 1 2 3\n4 7 4 0 3\n4 4 5 1 0\n4 5 6 2 1\n4 3 2 6 7\n4 6 5 4 7\n");
    return path;
}

TEST(SnapshotCli, DrawsTheDefaultViewOnTheDefaultBackground) {
    test::ScratchDir dir;
    const std::string cube = plainCube(dir);
    const std::string out = dir.file("cube.bmp");
    const CliRun r = runCli(dir, "", "'" + cube + "' --snapshot '" + out + "' --size 65x48");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string f = test::readFile(out);
    ASSERT_EQ(f.size(), static_cast<std::size_t>(bitmapFileBytes(65, 48)));
    EXPECT_EQ(le32(f, 18), 65u);
    EXPECT_EQ(le32(f, 22), 48u);
    // Corners: the grey background, 192 each.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{64, 47}}) {
        const Bgr p = pixel(f, 65, x, y);
        EXPECT_EQ(p.b, 192);
        EXPECT_EQ(p.g, 192);
        EXPECT_EQ(p.r, 192);
    }
    // Centre: the cube's front face, in the blue outside material with the white highlight
    // of a face turned straight to the light.
    const Bgr c = pixel(f, 65, 32, 24);
    EXPECT_GT(c.b, c.r + 50);
    EXPECT_GT(c.b, c.g + 50);
}

TEST(SnapshotCli, TakesTheColoursFromTheUsersProfile) {
    test::ScratchDir dir;
    const std::string cube = plainCube(dir);
    std::filesystem::create_directories(dir.path() + "/config/Quillworks");
    // Red background (0x0000FF) and a green outside material without highlight.
    test::writeFile(dir.path() + "/config/Quillworks/Tessary.conf",
                    "[Colors]\nBgColor=255\nOutsideAmbient=65280\nOutsideDiffuse=65280\nOutsideSpecular=0\n");
    const std::string out = dir.file("cube.bmp");
    const CliRun r = runCli(dir, "", "'" + cube + "' --snapshot '" + out + "' --size 40x40");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string f = test::readFile(out);
    const Bgr corner = pixel(f, 40, 0, 0);
    EXPECT_EQ(corner.r, 255);
    EXPECT_EQ(corner.g, 0);
    EXPECT_EQ(corner.b, 0);
    const Bgr centre = pixel(f, 40, 20, 20);
    EXPECT_GT(centre.g, 200);
    EXPECT_EQ(centre.r, 0);
    EXPECT_EQ(centre.b, 0);
}

// The extension picks the format; a large size is drawn at that size, and the PNG holds
// exactly the bitmap's pixels. A JPEG comes out at the size too (its colours are lossy).
TEST(SnapshotCli, WritesPngAndJpegAtTheSizeAsked) {
    test::ScratchDir dir;
    const std::string cube = plainCube(dir);
    const std::string size = " --size 3000x2000";
    const CliRun r =
        runCli(dir, "",
               "'" + cube + "' --snapshot '" + dir.file("cube.bmp") + "'" + size + " --snapshot '" +
                   dir.file("cube.PNG") + "'" + size + " --snapshot '" + dir.file("cube.jpg") + "'" + size);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto bitmap = test::readBitmapFile(dir.file("cube.bmp"));
    const auto png = test::readPngFile(dir.file("cube.PNG"));
    const auto jpeg = test::readJpegFile(dir.file("cube.jpg"));
    ASSERT_TRUE(bitmap && png && jpeg);
    EXPECT_EQ(png->width, 3000);
    EXPECT_EQ(png->height, 2000);
    EXPECT_TRUE(test::sameColours(*png, *bitmap));
    EXPECT_EQ(jpeg->width, 3000);
    EXPECT_EQ(jpeg->height, 2000);
    // Not a window's picture scaled up: the background is where a 3000 x 2000 view has it,
    // the cube in the middle, and the PNG is opaque.
    const auto at = [&](int x, int y) { return &png->rgba[(static_cast<std::size_t>(y) * 3000 + x) * 4]; };
    EXPECT_EQ(at(5, 5)[0], 192);
    EXPECT_GT(at(1500, 1000)[2], at(1500, 1000)[0] + 50);
    EXPECT_EQ(at(1500, 1000)[3], 255);
}

// Two unit squares side by side, facing the default view: red on the left and green on the
// right as face colours; as vertex colours, red at the left edge and green from the middle on,
// so the left square blends from one to the other.
constexpr const char* kPlyHeader =
    "ply\nformat ascii 1.0\nelement vertex 6\nproperty float x\nproperty float y\nproperty float z\n";
constexpr const char* kPlyFaceColours =
    "element face 2\nproperty list uchar int vertex_indices\nproperty uchar red\nproperty uchar green\n"
    "property uchar blue\nend_header\n"
    "-1 -0.5 0\n0 -0.5 0\n1 -0.5 0\n1 0.5 0\n0 0.5 0\n-1 0.5 0\n"
    "4 0 1 4 5 255 0 0\n4 1 2 3 4 0 255 0\n";
constexpr const char* kPlyVertexColours =
    "property uchar red\nproperty uchar green\nproperty uchar blue\n"
    "element face 2\nproperty list uchar int vertex_indices\nend_header\n"
    "-1 -0.5 0 255 0 0\n0 -0.5 0 0 255 0\n1 -0.5 0 0 255 0\n1 0.5 0 0 255 0\n0 0.5 0 0 255 0\n"
    "-1 0.5 0 255 0 0\n4 0 1 4 5\n4 1 2 3 4\n";

// The drawn pixels of the middle row, from the first that is not background to the last.
std::vector<Bgr> drawnRow(const std::string& f, int width, int height) {
    std::vector<Bgr> row;
    for (int x = 0; x < width; ++x) {
        const Bgr p = pixel(f, width, x, height / 2);
        if (p.r != 192 || p.g != 192 || p.b != 192) {
            row.push_back(p);
        } else if (!row.empty()) {
            break;
        }
    }
    return row;
}

TEST(SnapshotCli, ShowsFaceColoursFlatAndVertexColoursBlended) {
    for (const bool perVertex : {false, true}) {
        SCOPED_TRACE(perVertex ? "vertex colours" : "face colours");
        test::ScratchDir dir;
        const std::string mesh = dir.file("squares.ply");
        test::writeFile(mesh, std::string(kPlyHeader) + (perVertex ? kPlyVertexColours : kPlyFaceColours));
        const std::string out = dir.file("squares.bmp");
        const CliRun r = runCli(dir, "", "'" + mesh + "' --snapshot '" + out + "' --size 160x80");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<Bgr> row = drawnRow(test::readFile(out), 160, 80);
        ASSERT_GT(row.size(), 40u);
        const std::size_t n = row.size();
        // Just past the outline the wireframe draws round the left square.
        const Bgr leftEdge = row[2];
        const Bgr leftMiddle = row[n / 4];
        const Bgr right = row[3 * n / 4];
        // Lit as the material is: the colour as its diffuse part, the white highlight on top.
        EXPECT_GT(leftEdge.r, leftEdge.g + 50);
        EXPECT_GT(right.g, right.r + 50);
        EXPECT_EQ(leftEdge.b, right.b);
        if (perVertex) {
            EXPECT_LT(leftMiddle.r, leftEdge.r - 15);
            EXPECT_GT(leftMiddle.g, leftEdge.g + 15);
        } else {
            EXPECT_EQ(leftMiddle.r, leftEdge.r);
            EXPECT_EQ(leftMiddle.g, leftEdge.g);
        }
    }
}

TEST(SnapshotCli, ExitsWith4AndSaysWhyWithoutOpenGL) {
    test::ScratchDir dir;
    const std::string out = dir.file("none.bmp");
    // No EGL vendor library to be found: no OpenGL of any kind.
    const CliRun r =
        runCli(dir, "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json __EGL_VENDOR_LIBRARY_DIRS=/nonexistent",
               "'" + kCube + "' --snapshot '" + out + "'");
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("OpenGL"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(SnapshotCli, ExitsWith4WhenThePictureCannotBeWritten) {
    test::ScratchDir dir;
    const CliRun r = runCli(dir, "", "'" + kCube + "' --snapshot '" + dir.file("no/such/folder.bmp") + "' --size 8x8");
    EXPECT_EQ(r.status, 4);
    EXPECT_FALSE(r.err.empty());
}

}  // namespace
}  // namespace tessary
