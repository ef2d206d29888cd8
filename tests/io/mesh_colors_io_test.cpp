// Colours as the files hold them: read from PLY, OBJ and OFF, written by PLY and OBJ, and
// every byte back after a round trip; the OFF save keeps its bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/mesh_reader.h"
#include "io/mesh_writers.h"
#include "io/off_writer.h"
#include "mesh/mesh.h"
#include "support/test_support.h"

namespace tessary::test {
namespace {

// The name goes to the reader along with the bytes. EXPECT_TRUE does not stop the test, so after a
// failed read the mesh is still checked and returned, and the caller's comparisons run on whatever
// it holds.
Mesh readText(const std::string& text, const std::string& name) {
    Mesh mesh;
    MeshFlags flags{};
    MeshFileKind kind;
    MeshReadError error;
    EXPECT_TRUE(readMeshData(text.data(), text.size(), name, mesh, flags, kind, &error)) << error.message;
    EXPECT_MESH_VALID(mesh);
    return mesh;
}

// A quad split in two, read in file order: vertices 0..3, faces 0..1.
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};

TEST(ColorReading, EachFormatGivesTheColoursItHolds) {
    struct Case {
        const char* name;
        std::string text;
        // An empty list means the mesh must hold no colours at all, as for weight.obj, whose
        // fourth number on a vertex line is no colour. Once one element has a colour, those
        // without one read as Rgba{}, which is opaque white: cn.off expects the same value for "1
        // 1 1".
        std::vector<Rgba> vertices;
        std::vector<Rgba> faces;
    };
    // Fractions scale by 255, round to nearest and clamp: 0.5 gives 128, 0.25 gives 64, 0.2 gives
    // 51, 2 gives 255 and -1 gives 0. A missing alpha reads as 255. In OFF the scale is settled
    // line by line: c.off holds "1 0 0" and "0 255 0", and both come out at full strength. A lone
    // number after a face, the 7 in index.off, gives no colour.
    const Case cases[] = {
        {"uchar.ply",
         "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
         "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n"
         "element face 2\nproperty list uchar int vertex_indices\nproperty uchar red\nproperty uchar green\n"
         "property uchar blue\nend_header\n0 0 0 255 0 0 255\n1 0 0 0 255 0 128\n1 1 0 1 2 3 4\n0 1 0 9 9 9 9\n"
         "3 0 1 2 255 0 0\n3 0 2 3 0 255 0\n",
         {kRed, {0, 255, 0, 128}, {1, 2, 3, 4}, {9, 9, 9, 9}},
         {kRed, kGreen}},
        {"float.ply",
         "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
         "property float red\nproperty float green\nproperty float blue\n"
         "element face 2\nproperty list uchar int vertex_indices\nend_header\n0 0 0 1 0 0\n1 0 0 0 1 0\n"
         "1 1 0 0.5 0.25 2\n0 1 0 -1 0 0.2\n3 0 1 2\n3 0 2 3\n",
         {kRed, kGreen, {128, 64, 255, 255}, {0, 0, 51, 255}},
         {}},
        {"rgb.obj",
         "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 1 1 0\nv 0 1 0 0.5 0.5 0.5\nf 1 2 3\nf 1 3 4\n",
         {kRed, kGreen, Rgba{}, {128, 128, 128, 255}},
         {}},
        {"weight.obj", "v 0 0 0 1\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 3 4\n", {}, {}},
        {"c.off",
         "COFF\n4 2 0\n0 0 0 1 0 0\n1 0 0 0 255 0\n1 1 0 0 0 0\n0 1 0 0.5 0.5 0.5\n3 0 1 2\n3 0 2 3\n",
         {kRed, kGreen, {0, 0, 0, 255}, {128, 128, 128, 255}},
         {}},
        {"cn.off",
         "CNOFF\n4 2 0\n0 0 0 0 0 1 1 0 0\n1 0 0 0 0 1 0 1 0\n1 1 0 0 0 1 0 0 1\n0 1 0 0 0 1 1 1 1\n"
         "3 0 1 2\n3 0 2 3\n",
         {kRed, kGreen, {0, 0, 255, 255}, Rgba{}},
         {}},
        // Four colour numbers a vertex (RGBA), as most writers give COFF, read by the relaxed lines.
        {"rgba.off",
         "COFF\n4 2 0\n0 0 0 255 0 0 255\n1 0 0 0 255 0 128\n1 1 0 0 0 0 0\n0 1 0 0.5 0.5 0.5 0.25\n"
         "3 0 1 2\n3 0 2 3\n",
         {kRed, {0, 255, 0, 128}, {0, 0, 0, 0}, {128, 128, 128, 64}},
         {}},
        {"cn-rgba.off",
         "# normals, then an RGBA colour\nCNOFF\n3 1 0\n0 0 0 0 0 1 1 0 0 1\n1 0 0 0 0 1 0 1 0 1\n"
         "0 1 0 0 0 1 0 0 1 0.5\n3 0 1 2\n",
         {kRed, kGreen, {0, 0, 255, 128}},
         {}},
        {"rgb-comment.off",
         "COFF\n3 1 0\n0 0 0 1 0 0 # red\n1 0 0 0 1 0\n0 1 0 0 0 1\n3 0 1 2\n",
         {kRed, kGreen, {0, 0, 255, 255}},
         {}},
        {"faces.off",
         "OFF\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2 255 0 0\n3 0 2 3 0 1 0 0.5\n",
         {},
         {kRed, {0, 255, 0, 128}}},
        {"index.off", "OFF\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2 7\n3 0 2 3\n", {}, {}},
        {"relaxed.off",
         "# made by hand\nOFF 4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n3 0 2 3 0 0 1\n",
         {},
         {Rgba{}, {0, 0, 255, 255}}},
    };
    for (const Case& c : cases) {
        // The case's name serves twice, as the file name given to the reader and as the label of a
        // failure, so it has to keep its extension.
        const Mesh mesh = readText(c.text, c.name);
        EXPECT_EQ(mesh.vertexColors(), c.vertices) << c.name;
        EXPECT_EQ(mesh.faceColors(), c.faces) << c.name;
    }
}

// Binary PLY: uchar channels on the vertices, float ones on the face.
TEST(ColorReading, BinaryPlyChannelsOfEitherType) {
    // The face's red stands before the index list and its green and blue after it, so the reader
    // must step over a list of varying length to find the later channels.
    std::string text =
        "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
        "property float z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\nelement face 1\n"
        "property float red\nproperty list uchar int vertex_indices\nproperty float green\nproperty float blue\n"
        "end_header\n";
    // The argument's type sets how many bytes are written, so each call must pass exactly the type
    // the header declares. The bytes go out in the host's order, which agrees with the header on a
    // little-endian machine.
    auto put = [&text](const auto value) { text.append(reinterpret_cast<const char*>(&value), sizeof value); };
    const float corners[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 3; ++i) {
        for (float c : corners[i]) {
            put(c);
        }
        for (int k = 0; k < 3; ++k) {
            // The bytes differ in every channel of every vertex: vertex 1 gets 10, 11, 12. A
            // swapped channel or a record read at the wrong offset therefore shows up in the
            // comparison.
            put(static_cast<std::uint8_t>(10 * i + k));
        }
    }
    // The face record follows the header's order: red 0.5, the count 3, three 4-byte indices,
    // green 1, blue 0. It must read back as 128, 255, 0 with alpha 255.
    put(0.5F);
    put(static_cast<std::uint8_t>(3));
    for (int i = 0; i < 3; ++i) {
        put(i);
    }
    put(1.0F);
    put(0.0F);
    const Mesh mesh = readText(text, "binary.ply");
    EXPECT_EQ(mesh.vertexColors(), (std::vector<Rgba>{{0, 1, 2, 255}, {10, 11, 12, 255}, {20, 21, 22, 255}}));
    EXPECT_EQ(mesh.faceColors(), (std::vector<Rgba>{{128, 255, 0, 255}}));
}

TEST(ColorReading, ABadColourValueIsRefusedWithItsLine) {
    const std::string text =
        "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
        "property uchar red\nproperty uchar green\nproperty uchar blue\nelement face 1\n"
        "property list uchar int vertex_indices\nend_header\n0 0 0 1 2 3\n1 0 0 1 x 3\n0 1 0 1 2 3\n3 0 1 2\n";
    Mesh mesh;
    MeshFlags flags{};
    MeshFileKind kind;
    MeshReadError error;
    // The "x" stands in the second vertex line, and the message counts vertices from 0, hence
    // "vertex 1" below.
    EXPECT_FALSE(readMeshData(text.data(), text.size(), "bad.ply", mesh, flags, kind, &error));
    EXPECT_NE(error.message.find("colour value for vertex 1"), std::string::npos) << error.message;
}

// The alpha given goes to vertex 0 and face 1; the other elements stay opaque. A kind of colour
// that is not asked for is left unset, so its list stays empty.
Mesh colouredQuad(bool vertexColors, bool faceColors, std::uint8_t alpha) {
    Mesh mesh;
    buildMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    mesh.updateGeometry(true);
    if (vertexColors) {
        // Values next to both ends and around the middle (1, 254, 127, 128) would expose a round
        // trip that is off by one.
        mesh.setVertexColors({{1, 2, 3, alpha}, {254, 128, 127, 255}, {0, 255, 17, 255}, {200, 100, 50, 255}});
    }
    if (faceColors) {
        mesh.setFaceColors({{255, 0, 0, 255}, {0, 255, 0, alpha}});
    }
    return mesh;
}

TEST(ColorWriting, PlyAndObjKeepEveryByteAndOffKeepsItsBytes) {
    ScratchDir dir;
    struct Case {
        const char* file;
        bool vertexColors;
        bool faceColors;
        std::uint8_t alpha;
    };
    // The OBJ case has vertex colours and full alpha only. Where one kind is absent, as the faces
    // in v.ply, the list read back must be empty too, because the reverse of an empty list is
    // empty.
    const Case cases[] = {
        {"v.ply", true, false, 255}, {"vf.ply", true, true, 255}, {"alpha.ply", true, true, 7},
        {"f.ply", false, true, 255}, {"v.obj", true, false, 255},
    };
    for (const Case& c : cases) {
        const Mesh mesh = colouredQuad(c.vertexColors, c.faceColors, c.alpha);
        const std::string path = dir.file(c.file);
        const bool obj = std::string(c.file).ends_with(".obj");
        ASSERT_TRUE(obj ? writeObj(path, mesh) : writePly(path, mesh));
        const Mesh back = readText(readFile(path), c.file);
        // The writers put records newest first, so the file's order is the mesh's reversed.
        std::vector<Rgba> vertices(mesh.vertexColors().rbegin(), mesh.vertexColors().rend());
        // Face 0, red, is written last and so comes back as face 1.
        std::vector<Rgba> faces(mesh.faceColors().rbegin(), mesh.faceColors().rend());
        EXPECT_EQ(back.vertexColors(), vertices) << c.file;
        EXPECT_EQ(back.faceColors(), faces) << c.file;
    }
    const Mesh coloured = colouredQuad(true, true, 255);
    const Mesh plain = colouredQuad(false, false, 255);
    // Both meshes have the same geometry, so equal files prove that colours leave no trace in the
    // OFF output, with normals or without.
    for (const bool normals : {false, true}) {
        ASSERT_TRUE(writeOff(dir.file("c.off"), coloured, normals));
        ASSERT_TRUE(writeOff(dir.file("p.off"), plain, normals));
        EXPECT_EQ(readFile(dir.file("c.off")), readFile(dir.file("p.off")));
    }
    ASSERT_TRUE(writePly(dir.file("p.ply"), plain));
    // Without colours the header must not declare the channels either.
    EXPECT_EQ(readFile(dir.file("p.ply")).find("red"), std::string::npos);
}

// The fraction 0.5 becomes the byte 128 on the first read and must still be 128 after the save.
// The expected list runs blue, green, red because the writer reverses the vertices.
TEST(ColorWriting, CoffVertexColoursSurviveAPlySave) {
    ScratchDir dir;
    const Mesh read = readText("COFF\n3 1 0\n0 0 0 1 0 0\n1 0 0 0 0.5 0\n0 1 0 0 0 1\n3 0 1 2\n", "c.off");
    ASSERT_TRUE(writePly(dir.file("c.ply"), read));
    const Mesh back = readText(readFile(dir.file("c.ply")), "c.ply");
    EXPECT_EQ(back.vertexColors(), (std::vector<Rgba>{{0, 0, 255, 255}, {0, 128, 0, 255}, kRed}));
}

}  // namespace
}  // namespace tessary::test
