// Reading STL, PLY and OBJ into the mesh, and telling the formats apart: a table of the
// variants each format is written in, a table of refusals with the line or byte and the
// reason, and round trips through Tessary's own writers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "io/input_file.h"
#include "io/mesh_reader.h"
#include "io/mesh_writers.h"
#include "io/three_mf_writer.h"
#include "mesh/mesh.h"
#include "support/mesh_signature.h"
#include "support/test_support.h"

namespace tessary::test {
namespace {

// The outcome of one read. The signature stays empty after a failure, while the counts are filled
// in either way; after a refusal they describe the mesh that was there before.
struct Read {
    bool ok = false;
    std::string signature;
    MeshFlags flags{};
    MeshFileKind kind;
    MeshReadError error;
    int vertices = 0;
    int faces = 0;
};

// The mesh starts as a tetrahedron, not empty, so that a failed read which touches it can be
// noticed. The invariants are checked after success and failure alike.
Read readBytes(const std::string& bytes, const std::string& name) {
    Read r;
    Mesh mesh;
    buildTetrahedron(mesh);
    r.ok = readMeshData(bytes.data(), bytes.size(), name, mesh, r.flags, r.kind, &r.error);
    // A mesh flagged BadBoundary is held to the structural check alone; any other result must pass
    // the consistency check.
    EXPECT_EQ(checkMeshInvariants(
                  mesh, hasFlag(r.flags, MeshFlags::BadBoundary) ? MeshCheck::Structural : MeshCheck::Consistent),
              "")
        << name;
    if (r.ok) {
        r.signature = meshSignature(mesh);
    } else {
        // Four is the tetrahedron's vertex count, so a refusal must leave that number as it was.
        EXPECT_EQ(mesh.vertexCount(), 4) << name << ": a failed read changed the mesh";
    }
    r.vertices = mesh.vertexCount();
    r.faces = mesh.faceCount();
    return r;
}

// The reference: a unit square of two triangles sharing the edge 0-2, and the same square
// as one quad.
const std::string kSquareOff = "OFF\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n3 0 2 3\n";
const std::string kQuadOff = "OFF\n4 1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n";

// The expected signatures come from the OFF reader, so the tests for other formats compare against
// it. If that read fails, the result is an empty string.
std::string reference(const std::string& off) {
    const Read r = readBytes(off, "ref.off");
    EXPECT_TRUE(r.ok);
    return r.signature;
}

// --- STL ---

void put32(std::string& out, std::uint32_t v) {
    // Copies the value in the host's byte order. Binary STL is little-endian, so the output is
    // valid on a little-endian machine.
    out.append(reinterpret_cast<const char*>(&v), 4);
}
void putFloat(std::string& out, float f) {
    // Passing the bits unchanged keeps the sign of -0, which one of the weld cases depends on.
    put32(out, std::bit_cast<std::uint32_t>(f));
}

// Layout: 80 header bytes, a 4-byte count, then 50 bytes a facet (12 for the normal, 36 for the
// corners, 2 for the attribute). Two facets make 84 + 100 = 184 bytes. SIZE_MAX for the count
// means the true number of facets; another value lets a test write a count that disagrees with the
// data.
std::string binaryStl(const std::vector<std::vector<float>>& facets, const std::string& header = "binary",
                      std::size_t count = SIZE_MAX) {
    std::string out = header;
    // Pads a short header with spaces, or cuts a long one, so that the count always begins at byte
    // 80.
    out.resize(80, ' ');
    put32(out, static_cast<std::uint32_t>(count == SIZE_MAX ? facets.size() : count));
    for (const auto& f : facets) {
        for (int k = 0; k < 3; ++k) {
            putFloat(out, 0.0f);  // normal
        }
        // Each facet must bring nine floats; any other number would shift all the facets after it.
        for (float v : f) {
            putFloat(out, v);
        }
        // The length is given explicitly because a literal of zero bytes would count as an empty
        // string.
        out += std::string(2, '\0');
    }
    return out;
}

// The two triangles of kSquareOff. Their corners first appear in the order of its vertices 0 to 3,
// so a welded read can match it exactly.
const std::vector<std::vector<float>> kSquareFacets = {{0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 0, 0, 1, 1, 0, 0, 1, 0}};

std::string asciiFacet(const char* corners, const char* normal = "0 0 1") {
    return std::string("facet normal ") + normal + "\n outer loop\n" + corners + " endloop\nendfacet\n";
}

TEST(StlReader, VariantsWeldIntoTheSharedVertexMesh) {
    const std::string expected = reference(kSquareOff);
    const std::string t1 = "  vertex 0 0 0\n  vertex 1 0 0\n  vertex 1 1 0\n";
    const std::string t2 = "  vertex 0 0 0\n  vertex 1 1 0\n  vertex 0 1 0\n";
    struct Case {
        const char* name;
        std::string bytes;
    };
    // A header beginning with "solid" shows that the first word alone cannot decide for ASCII. In
    // the -0 case two corners equal earlier ones as numbers but differ in their bits, so welding
    // by raw bytes would give six vertices instead of four. Normals of nan or inf must not cause a
    // refusal, though such coordinates do. "10E-1" is 1.
    const Case cases[] = {
        {"binary", binaryStl(kSquareFacets)},
        {"binary whose header starts with solid", binaryStl(kSquareFacets, "solid square")},
        {"binary with -0 for 0", binaryStl({{0, 0, 0, 1, 0, 0, 1, 1, 0}, {-0.0f, -0.0f, 0, 1, 1, -0.0f, 0, 1, 0}})},
        {"ascii", "solid square\n" + asciiFacet(t1.c_str()) + asciiFacet(t2.c_str()) + "endsolid square\n"},
        {"ascii, two solids, upper case, CRLF",
         "SOLID a\r\nFACET NORMAL 0 0 1\r\nOUTER LOOP\r\nVERTEX 0 0 0\r\nVERTEX 1 0 0\r\nVERTEX 1 1 0\r\nENDLOOP\r\n"
         "ENDFACET\r\nENDSOLID a\r\n  solid b\n" +
             asciiFacet(t2.c_str()) + "endsolid b"},
        {"ascii with nan normals and exponents",
         "solid\n" + asciiFacet("vertex 0e0 0 0\nvertex 1 0 0\nvertex 1 1 0\n", "nan -NaN inf") +
             asciiFacet("vertex 0 0 0\nvertex 1.0 1e0 0\nvertex 0 10E-1 0\n", "0 0 1") + "endsolid\n"},
    };
    for (const Case& c : cases) {
        const Read r = readBytes(c.bytes, "square.stl");
        // Stops at the first case that fails to read, since its signature would be empty and the
        // comparison below would say nothing.
        ASSERT_TRUE(r.ok) << c.name << ": line " << r.error.line << ": " << r.error.message;
        EXPECT_EQ(r.kind.format, MeshFileFormat::Stl) << c.name;
        EXPECT_EQ(r.signature, expected) << c.name;
    }
}

TEST(StlReader, ClosedMeshesWeldClosedAndCollapsedFacetsOpenIrregular) {
    // A tetrahedron as four separate facets: welding must close it.
    const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0}, d[3] = {0, 0, 1};
    auto facet = [](const float* p, const float* q, const float* r) {
        return std::vector<float>{p[0], p[1], p[2], q[0], q[1], q[2], r[0], r[1], r[2]};
    };
    // The facets are wound so that every edge is run once in each direction: a-b goes from b to a
    // in the first facet and from a to b in the second. Twelve separate corners must weld to four
    // vertices with no border left.
    const Read tetra = readBytes(binaryStl({facet(a, c, b), facet(a, b, d), facet(a, d, c), facet(b, c, d)}), "t.stl");
    ASSERT_TRUE(tetra.ok) << tetra.error.message;
    EXPECT_EQ(tetra.vertices, 4);
    EXPECT_TRUE(hasFlag(tetra.flags, MeshFlags::Closed));
    EXPECT_FALSE(hasFlag(tetra.flags, MeshFlags::BadBoundary));

    // The second facet names corner a twice. It must be kept, giving two faces, and reported
    // through BadBoundary instead of being dropped or failing the read.
    const Read collapsed = readBytes(binaryStl({facet(a, b, c), facet(a, a, b)}), "c.stl");
    ASSERT_TRUE(collapsed.ok) << collapsed.error.message;
    EXPECT_EQ(collapsed.faces, 2);
    EXPECT_TRUE(hasFlag(collapsed.flags, MeshFlags::BadBoundary));
}

TEST(StlReader, RefusesBrokenFilesWithTheLineOrByte) {
    std::string nanFacet = binaryStl({{0, 0, 0, 1, 0, 0, 1, 1, 0}});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 84 bytes of header and count, 12 of normal and four floats (the first corner and the
    // second's x) lead to byte 112, the offset the message must name.
    std::memcpy(&nanFacet[84 + 12 + 4 * 4], &nan, 4);  // second corner's y
    struct Case {
        const char* name;
        std::string bytes;
        // Zero stands for an error tied to no line: all the binary cases, and faults of the file
        // as a whole such as a solid without facets.
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"binary cut short", binaryStl(kSquareFacets).substr(0, 150), 0, "claims 2 facets, which need 184 bytes"},
        {"binary count beyond the file", binaryStl(kSquareFacets, "x", 4000000000u), 0, "claims 4000000000 facets"},
        {"binary with no facets", binaryStl({}), 0, "no facets"},
        {"binary nan coordinate", nanFacet, 0, "byte 112: facet 0"},
        {"too short", "abc", 0, "too short"},
        {"ascii cut short", "solid x\n" + asciiFacet("vertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\n").substr(0, 40), 4,
         "ends early"},
        {"ascii without endsolid", "solid x\n" + asciiFacet("vertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\n"), 9,
         "facet or endsolid"},
        {"ascii quad facet",
         "solid x\n" + asciiFacet("vertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\n") + "endsolid\n", 3,
         "4 corners"},
        {"ascii inf coordinate", "solid x\n" + asciiFacet("vertex 0 0 0\nvertex inf 0 0\nvertex 1 1 0\n"), 5,
         "\"inf\""},
        {"ascii word for a coordinate", "solid x\n" + asciiFacet("vertex 0 0 0\nvertex 1 0\nvertex 1 1 0\n"), 6,
         "\"vertex\""},
        {"ascii empty solid", "solid x\nendsolid x\n", 0, "no facets"},
        {"ascii garbage after the solid",
         "solid x\n" + asciiFacet("vertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\n") + "endsolid x\nhello\n", 10,
         "solid or the end of the file"},
    };
    for (const Case& c : cases) {
        const Read r = readBytes(c.bytes, "broken.stl");
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.error.line, c.line) << c.name << ": " << r.error.message;
        EXPECT_NE(r.error.message.find(c.says), std::string::npos) << c.name << ": " << r.error.message;
    }
}

// --- PLY ---

std::string plyHeader(const std::string& format, const std::string& body) {
    return "ply\nformat " + format + " 1.0\ncomment made by hand\n" + body + "end_header\n";
}

// Writes exactly sizeof(T) bytes, so callers name T explicitly to match the header's type. The
// value's bytes are taken in host order and reversed for big-endian output, which assumes a
// little-endian host.
template <typename T>
void putValue(std::string& out, T v, bool bigEndian) {
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    if (bigEndian) {
        std::reverse(b, b + sizeof v);
    }
    out.append(b, sizeof v);
}

// The square with extra vertex properties (a double before x, a uchar after z) and a
// second element that must be skipped.
std::string binarySquarePly(bool bigEndian) {
    // A vertex record takes 8 + 4 + 4 + 8 + 1 = 25 bytes, a face record 1 + 12 + 2 + 8 = 23 and
    // the edge 8. The tests that cut or patch these bytes work from these sizes, so a changed
    // property means new offsets there.
    std::string out = plyHeader(bigEndian ? "binary_big_endian" : "binary_little_endian",
                                "element vertex 4\nproperty double confidence\nproperty float x\nproperty float y\n"
                                "property double z\nproperty uchar red\nelement face 2\n"
                                "property list uchar int vertex_indices\nproperty list ushort float texcoord\n"
                                "element edge 1\nproperty int vertex1\nproperty int vertex2\n");
    const float xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& p : xy) {
        putValue<double>(out, 0.5, bigEndian);
        putValue<float>(out, p[0], bigEndian);
        putValue<float>(out, p[1], bigEndian);
        putValue<double>(out, 0.0, bigEndian);
        putValue<std::uint8_t>(out, 200, bigEndian);
    }
    for (const auto& f : {std::vector<int>{0, 1, 2}, std::vector<int>{0, 2, 3}}) {
        putValue<std::uint8_t>(out, 3, bigEndian);
        for (int i : f) {
            putValue<std::int32_t>(out, i, bigEndian);
        }
        // The texcoord list has a 2-byte count, unlike the 1-byte count of the indices. A reader
        // that skipped it with the wrong width would start the second face at the wrong byte.
        putValue<std::uint16_t>(out, 2, bigEndian);
        putValue<float>(out, 0.25f, bigEndian);
        putValue<float>(out, 0.75f, bigEndian);
    }
    // The single edge follows the last face; its values must not end up in the mesh.
    putValue<std::int32_t>(out, 0, bigEndian);
    putValue<std::int32_t>(out, 1, bigEndian);
    return out;
}

TEST(PlyReader, VariantsGiveTheSameMesh) {
    const std::string expected = reference(kSquareOff);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Properties are found by name, not by place: in the CRLF case alpha stands between x and y,
    // and every face line opens with a flags value of 7 before the count 3. Blank lines between
    // entries do not count as entries, and an unknown header line is passed over.
    const Case cases[] = {
        {"ascii, vertex_indices", plyHeader("ascii",
                                            "element vertex 4\nproperty float x\nproperty float y\n"
                                            "property float z\nelement face 2\n"
                                            "property list uchar int vertex_indices\n") +
                                      "0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n3 0 2 3\n"},
        {"ascii, CRLF, vertex_index, extra properties, integer x",
         "ply\r\nformat ascii 1.0\r\nelement vertex 4\r\nproperty int x\r\nproperty uchar alpha\r\n"
         "property double y\r\nproperty double z\r\nelement face 2\r\nproperty uchar flags\r\n"
         "property list int uint vertex_index\r\nend_header\r\n"
         "0 9 0 0\r\n1 9 0 0\r\n1 9 1 0\r\n0 9 1 0\r\n7 3 0 1 2\r\n7 3 0 2 3\r\n"},
        {"ascii, a stray header line, blank lines between entries",
         "ply\nformat ascii 1.0\nCreated by an old exporter\nelement vertex 4\nproperty float x\nproperty float y\n"
         "property float z\nelement face 2\nproperty list uchar int vertex_indices\nend_header\n"
         "0 0 0\n1 0 0\n\n1 1 0\n0 1 0\n3 0 1 2\n \n3 0 2 3\n\n"},
        {"binary little-endian with skipped properties and elements", binarySquarePly(false)},
        {"binary big-endian with skipped properties and elements", binarySquarePly(true)},
    };
    for (const Case& c : cases) {
        const Read r = readBytes(c.bytes, "square.ply");
        ASSERT_TRUE(r.ok) << c.name << ": line " << r.error.line << ": " << r.error.message;
        EXPECT_EQ(r.kind.format, MeshFileFormat::Ply) << c.name;
        EXPECT_EQ(r.signature, expected) << c.name;
    }
}

TEST(PlyReader, APointCloudOpensWithItsVerticesOnly) {
    // There is no face element at all, and the fourth value of each line belongs to nx, so it must
    // be read past without becoming a coordinate.
    const Read r = readBytes(plyHeader("ascii",
                                       "element vertex 3\nproperty float x\nproperty float y\n"
                                       "property float z\nproperty float nx\n") +
                                 "0 0 0 1\n1 0 0 1\n0 1 0 1\n",
                             "cloud.ply");
    ASSERT_TRUE(r.ok) << r.error.message;
    EXPECT_EQ(r.vertices, 3);
    EXPECT_EQ(r.faces, 0);
}

TEST(PlyReader, RefusesBrokenFilesWithTheLineOrByte) {
    const std::string xyz = "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n";
    const std::string faces = "element face 1\nproperty list uchar int vertex_indices\n";
    const std::string binary = binarySquarePly(false);
    struct Case {
        const char* name;
        std::string bytes;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"no end_header", "ply\nformat ascii 1.0\n" + xyz, 6, "end_header"},
        {"unknown format", "ply\nformat binary 1.0\nend_header\n", 2, "unknown PLY format"},
        {"no z", plyHeader("ascii", "element vertex 1\nproperty float x\nproperty float y\n") + "0 0\n", 0,
         "x, y or z"},
        {"no vertices", plyHeader("ascii", "element vertex 0\nproperty float x\nproperty float y\nproperty float z\n"),
         0, "vertex count is 0"},
        {"count too large", plyHeader("ascii", "element vertex 353535235358\nproperty float x\n"), 4, "too large"},
        {"counts cannot fit",
         plyHeader("binary_little_endian",
                   "element vertex 2000000000\nproperty float x\n"
                   "property float y\nproperty float z\n"),
         0, "cannot fit"},
        {"ascii index out of range", plyHeader("ascii", xyz + faces) + "0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n", 14,
         "names vertex 3, outside 0..2"},
        {"ascii nan", plyHeader("ascii", xyz + faces) + "0 0 0\n1 nan 0\n0 1 0\n3 0 1 2\n", 12, "\"nan\""},
        {"ascii cut short", plyHeader("ascii", xyz + faces) + "0 0 0\n1 0 0\n0 1 0\n3 0 1", 14, "ends in the middle"},
        {"ascii list count too large", plyHeader("ascii", xyz + faces) + "0 0 0\n1 0 0\n0 1 0\n200 0 1 2\n", 14,
         "list of 200 values"},
        {"ascii face of no corners", plyHeader("ascii", xyz + faces) + "0 0 0\n1 0 0\n0 1 0\n0\n", 14, "0 corners"},
        {"ascii list count of 2^31", plyHeader("ascii", xyz + faces) + "0 0 0\n1 0 0\n0 1 0\n2147483648 0 1 2\n", 14,
         "face 0 claims a list of 2147483648 values"},
        // In ASCII each entry is one line, so counts that disagree with the lines are caught
        // where the first line does not fit.
        {"ascii vertex count beyond its lines",
         plyHeader("ascii", "element vertex 4\nproperty float x\nproperty float y\nproperty float z\n" + faces) +
             "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
         14, "vertex 3 has 4 values, expected 3"},
        {"ascii vertex line short", plyHeader("ascii", xyz + faces) + "0 0 0\n1 0\n0 1 0\n3 0 1 2\n", 12,
         "vertex 1 has 2 values, expected 3"},
        {"ascii face line long", plyHeader("ascii", xyz + faces) + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2 1\n", 14,
         "face 0 has 5 values, expected 4"},
        {"ascii list count missing",
         plyHeader("ascii", xyz + "element face 1\nproperty uchar flags\n"
                                  "property list uchar int vertex_indices\n") +
             "0 0 0\n1 0 0\n0 1 0\n7\n3 0 1 2\n",
         15, "face 0 has 1 value, expected at least 2"},
        {"binary cut short", binary.substr(0, binary.size() - 30), 0, "byte 453: face 1 claims a list of 3 values"},
        {"float coordinates beyond a float",
         plyHeader("ascii", "element vertex 1\nproperty double x\nproperty double y\nproperty double z\n") +
             "1e300 0 0\n",
         9, "\"1e300\""},
        {"stray lines passed over, but no format", "ply\nhello\nend_header\n", 3, "no format line"},
    };
    for (const Case& c : cases) {
        const Read r = readBytes(c.bytes, "broken.ply");
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.error.line, c.line) << c.name << ": " << r.error.message;
        EXPECT_NE(r.error.message.find(c.says), std::string::npos) << c.name << ": " << r.error.message;
    }
}

TEST(PlyReader, BinaryErrorsNameTheByte) {
    std::string bytes = binarySquarePly(false);
    // 11 is the length of "end_header\n", so this is the offset of the first data byte.
    const std::size_t body = bytes.find("end_header\n") + 11;
    const double huge = 1e300;  // the third vertex's z, a double beyond the float range
    // Two whole vertices of 25 bytes, then 16 bytes into the third for confidence, x and y. With
    // the 330-byte header that is byte 396. The message must point at the value itself, not at the
    // start of its record.
    const std::size_t at = body + 2 * 25 + 16;
    std::memcpy(&bytes[at], &huge, sizeof huge);
    const Read r = readBytes(bytes, "x.ply");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.message.find("byte " + std::to_string(at) + ": vertex 2"), std::string::npos) << r.error.message;
}

// --- OBJ ---

TEST(ObjReader, VariantsKeepPolygonsAndVertexOrder) {
    // OBJ can hold a face of four corners, so most cases are compared with the quad; a reader that
    // split it into triangles would fail them.
    const std::string quad = reference(kQuadOff);
    const std::string square = reference(kSquareOff);
    struct Case {
        const char* name;
        std::string bytes;
        // A reference, so the string it names has to outlive the table; the two locals above do.
        const std::string& expected;
    };
    // Only the number before the first slash selects the vertex. Negative indices count back from
    // the vertices read so far: with three of them -3 -2 -1 means 1 2 3, and after the fourth -4
    // -2 -1 means 1 3 4. A positive index may name a vertex that comes later in the file, so its
    // range cannot be judged when the face line is read.
    const Case cases[] = {
        {"plain", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n", quad},
        {"corner forms and groups",
         "# exported\nmtllib a.mtl\no square\nv 0 0 0\nv 1 0 0\nvt 0 0\nv 1 1 0\nvn 0 0 1\nv 0 1 0\ng g1\n"
         "usemtl red\ns 1\nf 1/1/1 2//1 3/1 4\nl 1 2\np 3\nfoo bar\n",
         quad},
        {"negative indices, colours, CRLF",
         "v 0 0 0 1 0 0\r\nv 1 0 0 0 1 0\r\nv 1 1 0 0 0 1\r\nf -3 -2 -1\r\n"
         "v 0 1 0 1 1 1\r\nf -4 -2 -1\r\n",
         square},
        {"line continuations and comments", "v 0 0 \\\n 0\nv 1 0 0 # right\nv 1 1 0\nv 0 1 0\nf 1 2 \\\n3 \\\n4\n",
         quad},
        {"faces before their vertices", "f 1 2 3 4\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n", quad},
        {"extra vertex values that are no numbers",
         "v 0 0 0 nan nan nan\nv 1 0 0 red\nv 1 1 0 1 -\nv 0 1 0 0.5 x 1\n"
         "f 1 2 3 4\n",
         quad},
    };
    for (const Case& c : cases) {
        const Read r = readBytes(c.bytes, "m.obj");
        ASSERT_TRUE(r.ok) << c.name << ": line " << r.error.line << ": " << r.error.message;
        EXPECT_EQ(r.kind.format, MeshFileFormat::Obj) << c.name;
        EXPECT_EQ(r.signature, c.expected) << c.name;
    }
}

TEST(ObjReader, RefusesBrokenFilesWithTheLine) {
    struct Case {
        const char* name;
        std::string bytes;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"no vertices", "# empty\ng x\n", 0, "no vertices"},
        {"short position", "v 0 0\n", 1, "three coordinates"},
        {"word in a position", "v 0 x 0\n", 1, "\"x\""},
        {"nan", "v 0 0 0\nv nan 0 0\n", 2, "\"nan\""},
        {"index 0", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", 4, "counts vertices from 1"},
        {"relative index before the first vertex", "v 0 0 0\nf -1 -2 -3\n", 2, "outside the vertices so far"},
        {"index beyond the vertices", "v 0 0 0\nv 1 0 0\nv 0 1 0\n\nf 1 2 4\n", 5, "names vertex 4, beyond the 3"},
        {"index too large", "v 0 0 0\nf 1 2 99999999999\n", 2, "99999999999"},
        {"empty face", "v 0 0 0\nf\n", 2, "no corners"},
        {"word as an index", "v 0 0 0\nf 1 a 2\n", 2, "\"a\""},
    };
    for (const Case& c : cases) {
        const Read r = readBytes(c.bytes, "broken.obj");
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.error.line, c.line) << c.name << ": " << r.error.message;
        EXPECT_NE(r.error.message.find(c.says), std::string::npos) << c.name << ": " << r.error.message;
    }
}

// --- telling the formats apart ---

TEST(MeshFileFormats, TheBytesDecideBeforeTheName) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string file;
        MeshFileFormat format;
    };
    // The smallest PLY that opens: one vertex and no faces.
    const std::string ply = plyHeader("ascii",
                                      "element vertex 1\nproperty float x\nproperty float y\n"
                                      "property float z\n") +
                            "0 0 0\n";
    // The first two files carry another format's extension, and the content must win. Those named
    // "a" have no extension to help, so they must be recognised from their bytes alone, even the
    // OFF file that starts with its counts.
    const Case cases[] = {
        {"OFF keyword in a .stl", kSquareOff, "a.stl", MeshFileFormat::Off},
        {"PLY in a .off", ply, "a.off", MeshFileFormat::Ply},
        {"binary STL without a name", binaryStl(kSquareFacets), "a", MeshFileFormat::Stl},
        {"ASCII STL without a name", "solid\n" + asciiFacet("vertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\n") + "endsolid",
         "a", MeshFileFormat::Stl},
        {"OBJ without a name", "# c\nv 0 0 0\n", "a", MeshFileFormat::Obj},
        {"upper-case extension", "v 0 0 0\n", "A.OBJ", MeshFileFormat::Obj},
        {"OFF counts without a keyword or name", "# c\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n3 0 2 3\n", "a",
         MeshFileFormat::Off},
    };
    for (const Case& c : cases) {
        // The reader gets c.file as the name; c.name is just the label for failures.
        const Read r = readBytes(c.bytes, c.file);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error.message;
        EXPECT_EQ(r.kind.format, c.format) << c.name;
    }
}

TEST(MeshFileFormats, RefusesWhatIsNoMeshSayingWhatItIs) {
    // Each character is followed by a zero byte, which is how UTF-16 in little-endian order writes
    // plain ASCII.
    std::string utf16;
    for (char ch : std::string("OFF\n3 1 0\n")) {
        utf16 += ch;
        utf16 += '\0';
    }
    struct Case {
        const char* name;
        std::string bytes;
        std::string file;
        const char* says;
    };
    // The garbage strings state their length, 11, because they hold a zero byte that would
    // otherwise end them after three. The same bytes get a fuller message under the name a.off
    // than without an extension.
    const Case cases[] = {
        {"UTF-16 with a byte order mark", "\xFF\xFE" + utf16, "a.off", "UTF-16"},
        {"UTF-16 without one", utf16, "a.obj", "UTF-16"},
        {"binary garbage as .off", std::string("\x01\x02\x03\x00garbage", 11), "a.off", "binary data: not an OFF file"},
        {"binary garbage without a name", std::string("\x01\x02\x03\x00garbage", 11), "a", "binary data"},
        {"text of another kind", "hello world\n", "notes.txt", "not a mesh format"},
        {"empty file", "", "a.off", "empty"},
    };
    for (const Case& c : cases) {
        const Read r = readBytes(c.bytes, c.file);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.error.message.find(c.says), std::string::npos) << c.name << ": " << r.error.message;
    }
}

// A file longer than the bytes the reader looks at first: reading it from disk, which may
// refuse it from its start, ends exactly as reading all its bytes does.
TEST(MeshFileFormats, AFileReadFromItsStartEndsAsReadingAllOfIt) {
    const std::string longComment = "#" + std::string(8000, 'c') + "\n";
    // Control bytes, which no text format would hold, in enough number that the file runs past the
    // part examined first.
    const std::string padding(8000, '\x01');
    struct Case {
        const char* name;
        std::string bytes;
        std::string file;
    };
    // The table lists no expected result, since what matters is that both ways of reading agree.
    // The substr(4) takes off "OFF\n", so after the comment the file goes straight on to its
    // counts.
    const Case cases[] = {
        {"OFF counts after a long comment, no name", longComment + kSquareOff.substr(4), "a"},
        {"text after a long comment, no name", longComment + "hello\n", "a"},
        {"a long first word, no name", std::string(8000, 'x') + "\n", "a"},
        {"ASCII STL after long white space",
         std::string(8000, ' ') + "solid\n" + asciiFacet("vertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\n") + "endsolid",
         "a.stl"},
        {"a binary STL longer than its facets", binaryStl(kSquareFacets) + padding, "a.stl"},
        {"a binary STL claiming more than the file",
         binaryStl(kSquareFacets).substr(0, 80) + "\xFF\xFF\x00\x00" + padding, "a.stl"},
        {"a binary STL of no facets", std::string(80, 'h') + std::string(4, '\0') + padding, "a.stl"},
        {"PLY with a CR LF first line", "ply\r\nformat ascii 1.0\n" + padding, "a.ply"},
        {"not PLY", "ply 2\n" + padding, "a.ply"},
        {"binary in a .off", padding, "a.off"},
        {"binary in a .obj", padding, "a.obj"},
        {"binary, no name", padding, "a"},
        {"UTF-16", "\xFF\xFE" + padding, "a.off"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        // The same bytes read from memory give the result that the read from disk must match:
        // success or failure, line and message.
        const Read all = readBytes(c.bytes, c.file);
        writeFile(dir.file(c.file), c.bytes);
        Mesh mesh;
        MeshFlags flags{};
        MeshFileKind kind;
        MeshReadError error;
        const bool ok = readMeshFile(dir.file(c.file), mesh, flags, kind, &error);
        EXPECT_EQ(ok, all.ok) << c.name;
        EXPECT_EQ(error.line, all.error.line) << c.name;
        EXPECT_EQ(error.message, all.error.message) << c.name;
        // After a refusal there is no signature to compare, so the mesh is examined on success
        // alone.
        if (ok) {
            EXPECT_MESH_VALID(mesh);
            EXPECT_EQ(meshSignature(mesh), all.signature) << c.name;
        }
    }
}

TEST(MeshFileFormats, AnOpenFileIsReadFromItsDescriptorAlone) {
    // Longer than the start the format is told from, so that both reads happen.
    const std::string bytes = "#" + std::string(8000, 'c') + "\n" + kSquareOff.substr(4);
    ScratchDir dir;
    writeFile(dir.file("a.off"), bytes);
    std::string why;
    // A negative result means the file could not be opened, and the reason is then in why.
    const int fd = openRegularFileForReading(dir.file("a.off"), why);
    ASSERT_GE(fd, 0) << why;
    // Gone by name and read to the end already: only the descriptor, from its start, can serve.
    ASSERT_EQ(std::remove(dir.file("a.off").c_str()), 0);
    char skipped[64];
    // Moves the descriptor's position up to 64 bytes on, into the long comment. A reader that
    // carried on from there would miss the "#" and take the rest of the comment for content.
    ASSERT_GT(::read(fd, skipped, sizeof skipped), 0);

    Mesh mesh;
    MeshFlags flags{};
    MeshFileKind kind;
    MeshReadError error;
    // The path no longer leads to a file, so opening it again would fail; it can serve as a name
    // and no more. The descriptor is still the test's to close afterwards.
    const bool ok = readOpenMeshFile(fd, dir.file("a.off"), mesh, flags, kind, &error);
    ::close(fd);
    ASSERT_TRUE(ok) << error.message;
    EXPECT_MESH_VALID(mesh);
    EXPECT_EQ(meshSignature(mesh), readBytes(bytes, "a.off").signature);
}

// --- round trips through Tessary's writers ---

TEST(MeshFileFormats, ExportsOpenWithTheSameCountsAndPositions) {
    Mesh source;
    // Positions that six significant digits write exactly, on a mesh with a quad and triangles.
    buildMesh(source, {{0, 0, 0}, {2, 0, 0}, {2, 1.5, 0}, {0, 1.5, 0}, {1, 0.75, 1.25}},
              {{0, 1, 2, 3}, {1, 0, 4}, {2, 1, 4}, {3, 2, 4}, {0, 3, 4}});
    source.updateGeometry(true);
    Mesh triangles;
    // STL facets are triangles, so those formats get a mesh without a quad. Otherwise the face
    // count could not come back unchanged.
    buildMesh(triangles, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
    triangles.updateGeometry(true);
    ScratchDir dir;
    struct Export {
        const char* file;
        Mesh* mesh;
        // A plain function pointer, so the lambdas in the table must capture nothing. They bring
        // writers with different parameters to one signature.
        bool (*write)(const std::string&, Mesh&);
    };
    const Export exports[] = {
        {"m.obj", &source, [](const std::string& p, Mesh& m) { return writeObj(p, m); }},
        {"m.ply", &source, [](const std::string& p, Mesh& m) { return writePly(p, m); }},
        {"t.stl", &triangles, [](const std::string& p, Mesh& m) { return writeStlBinary(p, m); }},
        {"ta.stl", &triangles, [](const std::string& p, Mesh& m) { return writeStlAscii(p, m, "t"); }},
#if defined(TESSARY_HAS_3MF) || defined(TESSARY_HAS_SCENE_IMPORT)
        {"t.3mf", &triangles, [](const std::string& p, Mesh& m) { return writeThreeMf(p, m, "t"); }},
#endif
    };
    // Writing comes first and the file is then read by name from disk, so this also covers
    // recognising the formats Tessary itself writes.
    for (const Export& e : exports) {
        ASSERT_TRUE(e.write(dir.file(e.file), *e.mesh)) << e.file;
        Mesh back;
        MeshFlags flags{};
        MeshFileKind kind;
        MeshReadError error;
        ASSERT_TRUE(readMeshFile(dir.file(e.file), back, flags, kind, &error)) << e.file << ": " << error.message;
        EXPECT_MESH_VALID(back);
        EXPECT_EQ(back.vertexCount(), e.mesh->vertexCount()) << e.file;
        EXPECT_EQ(back.faceCount(), e.mesh->faceCount()) << e.file;
        // Equal vertex and face counts could hide a changed connection. The half-edge count also
        // has to agree, which it would not if the quad came back split or shared edges came back
        // apart.
        EXPECT_EQ(back.halfEdgeCount(), e.mesh->halfEdgeCount()) << e.file;
        // Vertices come back in the written order: the source's list order for OBJ and PLY,
        // first appearance in face-list order for STL and 3MF. Compare as sets of positions.
        std::vector<std::string> written;
        std::vector<std::string> read;
        // std::to_string prints six decimals, enough for these positions, such as 1.25 or 0.75.
        // Smaller differences would pass unseen.
        auto text = [](const Vector3& p) {
            return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
        };
        for (const VertexId v : e.mesh->vertices()) {
            written.push_back(text(e.mesh->position(v)));
        }
        for (const VertexId v : back.vertices()) {
            read.push_back(text(back.position(v)));
        }
        // Sorting removes the order but keeps duplicates, so a vertex written twice would still
        // make the lists differ.
        std::sort(written.begin(), written.end());
        std::sort(read.begin(), read.end());
        EXPECT_EQ(read, written) << e.file;
    }
}

TEST(ObjWriter, WritesPolygonsNumberedFromOne) {
    Mesh mesh;
    buildMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5}}, {{0, 1, 2, 3}});
    ScratchDir dir;
    // The last vertex built, 0 1 0.5, is written first and becomes number 1, so the face 0 1 2 3
    // reads 4 3 2 1. The corners keep their order, and with it the direction of the face.
    ASSERT_TRUE(writeObj(dir.file("q.obj"), mesh));
    // Vertices in list order (newest first), so the face names them backwards.
    EXPECT_EQ(readFile(dir.file("q.obj")), "# Created by Tessary.\nv 0 1 0.5\nv 1 1 0\nv 1 0 0\nv 0 0 0\nf 4 3 2 1\n");
    std::string error;
    // The directory "missing" does not exist in the scratch directory, and the writer must not
    // create it: it returns false and gives a reason.
    EXPECT_FALSE(writeObj(dir.file("missing/q.obj"), mesh, &error));
    EXPECT_FALSE(error.empty());
}

// --- scene files through the packaged importer ---
#ifdef TESSARY_HAS_SCENE_IMPORT

// A unit cube split per face (24 vertices, as exporters write it), moved by its node to x = 2.
const char* kCubeGltf =
    "{\"asset\": {\"version\": \"2.0\"}, \"scene\": 0, \"scenes\": [{\"nodes\": [0]}], \"nodes\": [{\"mesh\": 0, "
    "\"translation\": [2, 0, 0]}], \"meshes\": [{\"primitives\": [{\"attributes\": {\"POSITION\": 0}, \"indices\": "
    "1}]}], \"buffers\": [{\"byteLength\": 360, \"uri\": "
    "\"data:application/"
    "octet-stream;base64,AAAAAAAAAAAAAAAAAAAAAAAAgD8AAAAAAACAPwAAgD8AAAAAAACAPwAAAAAAAAAAAAAAAAAAAAAAAIA/"
    "AACAPwAAAAAAAIA/AACAPwAAgD8AAIA/AAAAAAAAgD8AAIA/AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAACAPwAAAAAAAIA/AAAAAAAAAAAAAIA/"
    "AAAAAAAAgD8AAAAAAAAAAAAAgD8AAIA/AACAPwAAgD8AAIA/AACAPwAAgD8AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAIA/AAAAAAAAgD8AAIA/"
    "AAAAAAAAgD8AAAAAAACAPwAAAAAAAAAAAACAPwAAgD8AAAAAAACAPwAAgD8AAIA/AACAPwAAAAAAAIA/"
    "AAABAAIAAAACAAMABAAFAAYABAAGAAcACAAJAAoACAAKAAsADAANAA4ADAAOAA8AEAARABIAEAASABMAFAAVABYAFAAWABcA\"}], "
    "\"bufferViews\": [{\"buffer\": 0, \"byteOffset\": 0, \"byteLength\": 288}, {\"buffer\": 0, \"byteOffset\": 288, "
    "\"byteLength\": 72}], \"accessors\": [{\"bufferView\": 0, \"componentType\": 5126, \"count\": 24, \"type\": "
    "\"VEC3\", \"min\": [0, 0, 0], \"max\": [1, 1, 1]}, {\"bufferView\": 1, \"componentType\": 5123, \"count\": 36, "
    "\"type\": \"SCALAR\"}]}";

// The four corners of kQuadOff as one polygon with a vcount of 4, so the result can be compared
// with that reference.
const char* kQuadCollada =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
    "  <asset><up_axis>Y_UP</up_axis></asset>\n"
    "  <library_geometries>\n"
    "    <geometry id=\"g\"><mesh>\n"
    "      <source id=\"p\"><float_array id=\"pa\" count=\"12\">0 0 0 1 0 0 1 1 0 0 1 0</float_array>\n"
    "        <technique_common><accessor source=\"#pa\" count=\"4\" stride=\"3\"><param name=\"X\" "
    "type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" "
    "type=\"float\"/></accessor></technique_common></source>\n"
    "      <vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>\n"
    "      <polylist count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><vcount>4</vcount><p>0 1 2 "
    "3</p></polylist>\n"
    "    </mesh></geometry>\n"
    "  </library_geometries>\n"
    "  <library_visual_scenes><visual_scene id=\"s\"><node id=\"n\"><instance_geometry "
    "url=\"#g\"/></node></visual_scene></library_visual_scenes>\n"
    "  <scene><instance_visual_scene url=\"#s\"/></scene>\n"
    "</COLLADA>\n"
    "";

TEST(SceneReader, WeldsAppliesNodeTransformsAndKeepsPolygons) {
    // The 24 vertices hold each corner of the cube three times, once for each face that meets
    // there, and must weld to 8. The 36 indices make 12 triangles. Without the weld the faces
    // would share no edges across the cube's sides, and the mesh would not be closed.
    const Read cube = readBytes(kCubeGltf, "cube.gltf");
    ASSERT_TRUE(cube.ok) << cube.error.message;
    EXPECT_EQ(cube.kind.format, MeshFileFormat::Scene);
    EXPECT_EQ(cube.vertices, 8);
    EXPECT_EQ(cube.faces, 12);
    EXPECT_TRUE(hasFlag(cube.flags, MeshFlags::Closed));
    // The signature writes coordinates as hexadecimal floats, and 0x1p+1 is 2. The corner at the
    // origin must therefore have been moved by its node.
    EXPECT_NE(cube.signature.find("v 0x1p+1 0x0p+0 0x0p+0"), std::string::npos) << "moved to x = 2";

    // The upper-case extension must be accepted, and the polygon must arrive as one face of four
    // corners, not as two triangles.
    const Read quad = readBytes(kQuadCollada, "quad.DAE");
    ASSERT_TRUE(quad.ok) << quad.error.message;
    EXPECT_EQ(quad.signature, reference(kQuadOff));
}

TEST(SceneReader, RefusesWhatTheImporterCannotRead) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string file;
        const char* says;
    };
    const Case cases[] = {
        {"garbage", "garbage", "a.glb", "the scene cannot be read"},
        {"empty", "", "a.3mf", "empty"},
        {"a scene without meshes", R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[]}],"scene":0})", "a.gltf",
         "no surface"},
#if !defined(__SANITIZE_ADDRESS__)
        // A count of 1.2 billion floats in a file of a few hundred bytes: refused by the
        // importer's memory limit at once, not after gigabytes.
        {"a count that cannot fit",
         [] {
             // Works on a copy, as kQuadCollada serves another test. The 10 characters replaced
             // are count="12" with its quotes, and the data behind it stays at twelve numbers. At
             // 4 bytes a float the claimed count would need 4.8 billion bytes.
             std::string lie = kQuadCollada;
             lie.replace(lie.find("count=\"12\""), 10, "count=\"1200000000\"");
             return lie;
         }(),
         "a.dae", "more memory than Tessary allows"},
#endif
    };
    for (const Case& c : cases) {
        const Read r = readBytes(c.bytes, c.file);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.error.message.find(c.says), std::string::npos) << c.name << ": " << r.error.message;
        // Besides naming the reason, the message must not contain the marker "$$$".
        EXPECT_EQ(r.error.message.find("$$$"), std::string::npos) << r.error.message;
    }
}

#endif

}  // namespace
}  // namespace tessary::test
