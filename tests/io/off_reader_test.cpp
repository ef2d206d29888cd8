// Reading OFF text into the mesh: the keyword, the token grammar, float rounding, and
// every way a hostile or broken file is refused with a message that says what and where.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <locale>
#include <string>

#include "io/mesh_file_read.h"
#include "io/off_reader.h"
#include "mesh/mesh.h"
#include "support/mesh_signature.h"
#include "support/test_support.h"

namespace tessary::test {
namespace {

// Runs the strict path in two steps: the keyword decides which extra numbers a vertex record
// carries, then the whole text, keyword included, goes to the reader with that format. When the
// keyword does not decode, the reader is skipped and error stays as the caller made it, so a test
// that compares messages must start its text with a decodable header.
bool readText(const std::string& text, Mesh& mesh, MeshFlags& flags, MeshReadError* error = nullptr) {
    const auto format = decodeOffKeyword(text.data(), text.size());
    return format && readOffText(text.data(), text.size(), *format, mesh, flags, error);
}

// The table fixes the prefix order as well as the letters: ST comes before C and C before N, so
// CNOFF decodes and NCOFF does not. The decoder works on the first bytes exactly, without skipping
// blanks, line ends or comments and without folding case.
TEST(OffKeyword, DecodesTheEightHeadersAndNothingElse) {
    struct Case {
        const char* bytes;
        std::optional<OffFormat> format;
    };
    const Case cases[] = {
        {"OFF\n", OffPlain},
        {"COFF", OffHasColors},
        {"NOFF", OffHasNormals},
        {"CNOFF", OffHasColors | OffHasNormals},
        {"STOFF", OffHasTexCoords},
        {"STCOFF", OffHasTexCoords | OffHasColors},
        {"STNOFF", OffHasTexCoords | OffHasNormals},
        {"STCNOFF", OffHasTexCoords | OffHasColors | OffHasNormals},
        {"OFFX", OffPlain},  // whatever follows the final F is ignored
        {"NCOFF", std::nullopt},
        {"4OFF", std::nullopt},
        {"# OFF", std::nullopt},
        {"\nOFF", std::nullopt},
        {" OFF", std::nullopt},
        {"off", std::nullopt},
        {"OF", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // An empty optional equals only another empty one, so a bad header that came back as
        // OffPlain would fail here. The length excludes the terminating null, which makes "OF" and
        // "" inputs that end before a keyword could be complete.
        EXPECT_EQ(decodeOffKeyword(c.bytes, std::strlen(c.bytes)), c.format) << '"' << c.bytes << '"';
    }
}

TEST(OffReader, ReadsCountsAndRoundsCoordinatesToFloats) {
    Mesh mesh;
    MeshFlags flags{};
    // 0.1 has no exact binary form, and its nearest float (about 0.1000000015) differs from its
    // nearest double. The comparison of x with 0.1f widened to double therefore passes only if the
    // reader rounds to float before storing. ASSERT stops the test on a refusal, before vertex 0
    // is looked up.
    ASSERT_TRUE(readText("OFF\n3 1 0\n0.1 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", mesh, flags));
    EXPECT_EQ(mesh.vertexCount(), 3);
    EXPECT_EQ(mesh.faceCount(), 1);
    // One triangle has three edges and an edge is stored as two half-edges, so the sides facing
    // the open boundary are counted too: 3 * 2 = 6.
    EXPECT_EQ(mesh.halfEdgeCount(), 6);
    // Records are kept in reading order: the first one read is vertex 0.
    EXPECT_EQ(mesh.position(VertexId(0)).x, static_cast<double>(0.1f));
    // The three edges have a face on one side only, so the surface has a border and must not be
    // flagged as closed.
    EXPECT_FALSE(hasFlag(flags, MeshFlags::Closed));
    EXPECT_MESH_VALID(mesh);
}

TEST(OffReader, AcceptsCrLfAndLongTrailingDataOnFaceLines) {
    const std::string longTail(5000, 'x');
    // The elements must share one type for the braced list to be deduced, which is why the bare
    // literals are wrapped in std::string. The second text puts 5000 non-numeric characters after
    // the last corner, and the third puts a colour there; both must be passed over without adding
    // corners or faces. The COFF text also carries three colour numbers behind the position of its
    // vertices.
    for (const std::string& text : {
             std::string("OFF\r\n3 1 0\r\n0 0 0\r\n1 0 0\r\n0 1 0\r\n3 0 1 2\r\n"),
             "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2 " + longTail + "\n",
             std::string("COFF\n3 1 0\n0 0 0 1 0 0\n1 0 0 0 1 0\n0 1 0 0 0 1\n3 0 1 2 255 0 0\n"),
         }) {
        Mesh mesh;
        MeshFlags flags{};
        MeshReadError error;
        EXPECT_TRUE(readText(text, mesh, flags, &error)) << error.message;
        EXPECT_EQ(mesh.faceCount(), 1);
        EXPECT_MESH_VALID(mesh);
    }
}

// A decimal-comma numpunct for the C++ global locale, which needs no locale installed.
struct DecimalComma : std::numpunct<char> {
    // With this facet a number formatted by a C++ stream shows 0.5 as 0,5, and a stream reading
    // "0.5" no longer takes the dot as the decimal point.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string holds the character of value 3, not the digit '3': grouping is given as byte
    // values, so this means groups of three digits, as in 1.000.
    std::string do_grouping() const override { return "\3"; }
};

TEST(OffReader, IgnoresTheUserLocale) {
    // The new locale takes over the facet and deletes it with the last locale that uses it, so
    // there is no delete here. A locale built from a bare facet has no name, and making it global
    // leaves the C locale alone; that one is switched separately below.
    const std::locale savedGlobal = std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The text is copied because a later setlocale call may overwrite the buffer that the returned
    // pointer refers to.
    const std::string savedC = old != nullptr ? old : "C";
    // Where de_DE is not installed the call returns null and changes nothing, and the test still
    // runs against the C++ global locale set above.
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // also the C locale, where the machine has it
    Mesh mesh;
    MeshFlags flags{};
    // The result is only stored here and asserted after both locales are restored. A failing
    // ASSERT returns from the test at once, and would otherwise leave the comma locale in force
    // for the tests that run after it.
    const bool ok = readText("OFF\n3 1 0\n0.5 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", mesh, flags);
    std::setlocale(LC_ALL, savedC.c_str());
    std::locale::global(savedGlobal);
    ASSERT_TRUE(ok);
    // 0.5 is exact in float and double, so plain equality holds. A parser that followed the locale
    // would stop at the dot and could not deliver this value.
    EXPECT_EQ(mesh.position(VertexId(0)).x, 0.5);
}

// Each broken file is refused, the mesh left as it was, with its line and its reason.
TEST(OffReader, RefusesBrokenFilesWithAReason) {
    // The line is counted from 1 and the message is compared whole, so a change of wording in the
    // reader needs the same change here.
    struct Case {
        const char* name;
        std::string text;
        int line;
        const char* message;
    };
    // Byte counts in the messages cover the entire text: "OFF\n" is 4 bytes and "3 1 0\n" is 6,
    // giving 10. The limits are tested from both sides: 2147483647 is accepted as a number and
    // fails only because 25 bytes cannot hold that many vertices, while 99999999999 is refused as
    // a number. Likewise 1e39 would fit a double but exceeds the largest float, about 3.4e38, so
    // it counts as not finite.
    const Case cases[] = {
        {"keyword only", "OFF", 1, "the file ends in the middle of the header: no vertex count"},
        {"counts only", "OFF\n3 1 0\n", 2, "the counts (3 vertices, 1 faces) cannot fit in a file of 10 bytes"},
        {"huge counts", "OFF\n2147483647 1 0\n0 0 0\n", 2,
         "the counts (2147483647 vertices, 1 faces) cannot fit in a file of 25 bytes"},
        {"count beyond int", "OFF\n99999999999 1 0\n", 2,
         "the vertex count 99999999999 is too large (Tessary reads at most 2147483647)"},
        {"negative vertex count", "OFF\n-3 1 0\n", 2, "the vertex count is negative (-3)"},
        {"negative face count", "OFF\n3 -1 0\n0 0 0\n1 0 0\n0 1 0\n", 2, "the face count is negative (-1)"},
        {"no vertices", "OFF\n0 0 0\n", 2, "the vertex count is 0: the file holds no mesh"},
        {"face longer than the rest", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1\n", 6,
         "face 0 claims 3 corners, more than the rest of the file can hold"},
        {"a face missing", "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", 7,
         "the file ends in the middle of the faces: face 1 of 2 is missing"},
        {"index out of range", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n", 6, "face 0 names vertex 3, outside 0..2"},
        {"negative index", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 -1\n", 6, "face 0 names vertex -1, outside 0..2"},
        {"face of no corners", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n0\n", 6,
         "face 0 has 0 corners; a face needs at least one"},
        {"nan", "OFF\n3 1 0\nnan 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", 3,
         "expected a finite decimal number for vertex 0, found \"nan\""},
        {"inf", "OFF\n3 1 0\n0 inf 0\n1 0 0\n0 1 0\n3 0 1 2\n", 3,
         "expected a finite decimal number for vertex 0, found \"inf\""},
        {"overflows a float", "OFF\n3 1 0\n1e39 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", 3,
         "expected a finite decimal number for vertex 0, found \"1e39\""},
        {"word for a number", "OFF\n3 1 0\n0 zero 0\n1 0 0\n0 1 0\n3 0 1 2\n", 3,
         "expected a finite decimal number for vertex 0, found \"zero\""},
        {"word for an index", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 one 2\n", 6,
         "expected a vertex index in face 0, found \"one\""},
    };
    for (const Case& c : cases) {
        Mesh mesh;
        // The mesh starts with 4 vertices, a count that none of the broken files announces. A
        // reader that cleared the mesh or filled in part of it before refusing would therefore
        // show up in the count check below.
        buildTetrahedron(mesh);
        MeshFlags flags{};
        MeshReadError error;
        EXPECT_FALSE(readText(c.text, mesh, flags, &error)) << c.name;
        EXPECT_EQ(error.line, c.line) << c.name << ": " << error.message;
        EXPECT_EQ(error.message, c.message) << c.name;
        EXPECT_EQ(mesh.vertexCount(), 4) << c.name << " changed the mesh";
        EXPECT_MESH_VALID(mesh);
    }
}

// Broken topology still opens, but is marked so that no command that needs a manifold runs.
TEST(OffReader, MarksBrokenTopologyIrregular) {
    struct Case {
        const char* name;
        std::string faces;
        int vertices;
    };
    // Five points shared by the cases: the corners of a unit square and one point above its first
    // corner. The vertices field has to stay 5 to match these lines, or the face lines would be
    // read as coordinates or the reverse.
    const std::string square = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n";
    // Two neighbouring faces should run along their common edge in opposite directions; "3 0 1 2"
    // and "3 0 1 3" both go from 0 to 1, which makes the orientation inconsistent. In the next
    // case three triangles use the edge between 0 and 1, and in the bow tie two triangles meet in
    // vertex 0 alone, without a common edge.
    const Case cases[] = {
        {"one corner", "1 0\n", 5},
        {"two corners", "2 0 1\n", 5},
        {"vertex named twice", "4 0 1 1 2\n", 5},
        {"vertex named twice apart", "4 0 1 2 1\n", 5},
        {"inconsistent orientation", "3 0 1 2\n3 0 1 3\n", 5},
        {"edge of three faces", "3 0 1 2\n3 1 0 3\n3 1 0 4\n", 5},
        {"bow tie vertex", "3 0 1 2\n3 0 3 4\n", 5},
    };
    for (const Case& c : cases) {
        // The face count in the header is the number of line ends, so a case must end its face
        // lines with '\n'; a last line without one would not be counted.
        int faceCount = 0;
        for (char ch : c.faces) {
            faceCount += ch == '\n';
        }
        const std::string text =
            "OFF\n" + std::to_string(c.vertices) + " " + std::to_string(faceCount) + " 0\n" + square + c.faces;
        Mesh mesh;
        MeshFlags flags{};
        MeshReadError error;
        ASSERT_TRUE(readText(text, mesh, flags, &error)) << c.name << ": " << error.message;
        EXPECT_TRUE(hasFlag(flags, MeshFlags::BadBoundary)) << c.name;
        // Only the structural level is asked for, since these meshes are irregular by
        // construction. An empty string means that the check found nothing to report.
        EXPECT_EQ(checkMeshInvariants(mesh, MeshCheck::Structural), "") << c.name;
    }
}

TEST(OffReader, RefusesFilesThatAreNotThere) {
    Mesh mesh;
    MeshFlags flags{};
    MeshReadError error;
    ScratchDir dir;
    // The format is passed in directly because there is no content to take a keyword from.
    EXPECT_FALSE(readOffMesh(dir.file("missing.off"), OffPlain, mesh, flags, &error));
    EXPECT_FALSE(error.message.empty());
    // A folder is a different failure from an absent name: on Linux it can be opened for reading
    // and the error appears only at the first read, so both steps have to report.
    EXPECT_FALSE(readOffMesh(dir.path(), OffPlain, mesh, flags, &error));
    EXPECT_FALSE(error.message.empty());
}

TEST(OffReader, OpensEverySharedMeshOrRefusesIt) {
    struct Case {
        const char* file;
        int vertices;  // 0: refused
        int faces;
    };
    const Case cases[] = {
        {"gv-cube.off", 8, 6},    {"gv-tetra.off", 4, 4}, {"gv-icosa.off", 12, 20},
        {"gv-dodec.off", 20, 12}, {"gv-octa.off", 6, 8},  {"holes.off", 0, 0},
        {"cow.off", 0, 0},        {"eight.off", 0, 0},    {"mesh_with_border.off", 0, 0},
    };
    for (const Case& c : cases) {
        Mesh mesh;
        MeshFlags flags{};
        MeshReadError error;
        const std::string path = sharedMeshPath(c.file);
        // The decoder gets only the leading bytes of the file. substr shortens the request when
        // the file is smaller, so a short file is no special case.
        const std::string head = readFile(path).substr(0, kOffKeywordBytes);
        const auto format = decodeOffKeyword(head.data(), head.size());
        ASSERT_TRUE(format) << c.file;
        ASSERT_TRUE(readOffMesh(path, *format, mesh, flags, &error)) << c.file << ": " << error.message;
        // A row with 0 vertices skips only the comparison of counts. The file must still have been
        // read successfully above, and its mesh still goes through the invariant check below.
        if (c.vertices != 0) {
            EXPECT_EQ(mesh.vertexCount(), c.vertices) << c.file;
            EXPECT_EQ(mesh.faceCount(), c.faces) << c.file;
        }
        // The level follows the flag set by the reader: a mesh marked BadBoundary has to pass the
        // structural check only, while an unmarked one must meet the stricter consistent level.
        EXPECT_EQ(checkMeshInvariants(
                      mesh, hasFlag(flags, MeshFlags::BadBoundary) ? MeshCheck::Structural : MeshCheck::Consistent),
                  "")
            << c.file;
    }
}

// --- OFF as other tools write it ---

struct WildRead {
    bool ok = false;
    std::string signature;
    MeshFlags flags{};
    OffFormat format = OffPlain;
    MeshReadError error;
};

// Unlike readText, this hands over the raw text and lets readOffData find the format, which comes
// back in the result. A successful read is checked for invariants here, so the tests built on it
// need not repeat that. The checks are EXPECT because a gtest ASSERT returns without a value and
// does not compile in a function that returns one.
WildRead readWild(const std::string& text) {
    WildRead r;
    Mesh mesh;
    r.ok = readOffData(text.data(), text.size(), mesh, r.flags, r.format, &r.error);
    if (r.ok) {
        EXPECT_EQ(checkMeshInvariants(
                      mesh, hasFlag(r.flags, MeshFlags::BadBoundary) ? MeshCheck::Structural : MeshCheck::Consistent),
                  "");
        r.signature = meshSignature(mesh);
    }
    return r;
}

// Each variant gives exactly the mesh of the plain file it is written from.
TEST(OffInTheWild, VariantsGiveTheMeshOfThePlainFile) {
    // The reference is a quadrilateral cut into two triangles along the edge from 0 to 2. The
    // single 1.5 breaks its symmetry, which helps to show coordinates that were swapped or
    // shifted.
    const std::string plain = "OFF\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1.5 0\n3 0 1 2\n3 0 2 3\n";
    const WildRead expected = readWild(plain);
    ASSERT_TRUE(expected.ok);
    struct Case {
        const char* name;
        std::string text;
        OffFormat format;
    };
    // Several rows depend on where lines end. After "4 2" the line "0 0 0" is already vertex 0,
    // and taking its first number as the edge count would shift the coordinates by one; a lone "0"
    // on that line is the edge count. With RGBA colours a line has seven numbers, so a reader
    // expecting six would take the alpha value as the x of the next vertex.
    const Case cases[] = {
        {"comment before the keyword", "# made by hand\n" + plain, OffPlain},
        {"blank lines before the keyword", "\n\n  \n" + plain, OffPlain},
        {"comments everywhere",
         "OFF # keyword\n# counts next\n4 2 0\n0 0 0 # first\n#\n1 0 0\n\n1 1 0\n0 1.5 0\n3 0 1 2 # face\n"
         "# between faces\n3 0 2 3\n",
         OffPlain},
        {"comment glued to a number", "OFF\n4 2 0\n0 0 0#x\n1 0 0\n1 1 0\n0 1.5 0\n3 0 1 2#c\n3 0 2 3\n", OffPlain},
        {"CR-only line ends", "OFF\r4 2 0\r0 0 0\r1 0 0\r1 1 0\r0 1.5 0\r3 0 1 2\r3 0 2 3\r", OffPlain},
        {"counts on the keyword line", "OFF 4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1.5 0\n3 0 1 2\n3 0 2 3\n", OffPlain},
        {"count glued to the keyword", "OFF4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1.5 0\n3 0 1 2\n3 0 2 3\n", OffPlain},
        {"no keyword", "4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1.5 0\n3 0 1 2\n3 0 2 3\n", OffPlain},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF" + plain, OffPlain},
        {"RGBA integer colours",
         "COFF\n4 2 0\n0 0 0 255 0 0 255\n1 0 0 0 255 0 255\n1 1 0 0 0 255 255\n0 1.5 0 9 9 9 128\n3 0 1 2\n3 0 2 3\n",
         OffHasColors},
        {"RGBA float colours after a comment",
         "# per vertex colours\nCOFF\n4 2 0\n0 0 0 .1 .2 .3 .75\n1 0 0 1 0 0 1\n1 1 0 0 1. 0 1\n0 1.5 0 0 0 1 1\n"
         "3 0 1 2\n3 0 2 3\n",
         OffHasColors},
        {"nOFF of dimension 3", "nOFF\n3\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1.5 0\n3 0 1 2\n3 0 2 3\n", OffPlain},
        {"face colour after the corners, CR-only",
         "OFF\r4 2 0\r0 0 0\r1 0 0\r1 1 0\r0 1.5 0\r3 0 1 2 1 0 0\r3 0 2 3 0 1 0\r", OffPlain},
        {"no edge count", "OFF\n4 2\n0 0 0\n1 0 0\n1 1 0\n0 1.5 0\n3 0 1 2\n3 0 2 3\n", OffPlain},
        {"no edge count, a comment after the counts",
         "OFF\n4 2 # vertices, faces\n0 0 0\n1 0 0\n1 1 0\n0 1.5 0\n3 0 1 2\n3 0 2 3\n", OffPlain},
        {"edge count on a line of its own after a comment",
         "# c\nOFF\n4 2\n0\n0 0 0\n1 0 0\n1 1 0\n0 1.5 0\n3 0 1 2\n3 0 2 3\n", OffPlain},
        {"vertices across lines after a comment",
         "# two per line\nOFF\n4 2 0\n0 0 0 1 0 0\n1 1 0 0 1.5 0\n3 0 1 2\n3 0 2 3\n", OffPlain},
    };
    for (const Case& c : cases) {
        const WildRead r = readWild(c.text);
        ASSERT_TRUE(r.ok) << c.name << ": line " << r.error.line << ": " << r.error.message;
        EXPECT_EQ(r.signature, expected.signature) << c.name;
        EXPECT_EQ(r.flags, expected.flags) << c.name;
        // The format describes the vertex records alone: colours behind the corners of a face
        // leave it OffPlain, and so does an nOFF header whose dimension is 3.
        EXPECT_EQ(r.format, c.format) << c.name;
    }
}

// Whatever the strict grammar reads keeps its result, even where the relaxed one would read
// the lines differently (a NOFF file with its records spread over lines).
TEST(OffInTheWild, FilesTheStrictGrammarReadsKeepTheirResult) {
    // The loop reads a text with the strict reader directly and then through readOffData, and
    // demands the same mesh and format from both.
    for (const std::string& text : {
             // A NOFF vertex takes six numbers, so three vertices need 18, spread here as 9, 6 and
             // 3. Vertex 1 has its position (1, 0, 0) at the end of the first line and its normal
             // (0, 0, 1) at the start of the second. Taking one record per line would give other
             // points. In the OFFX text the second "3 0 1 2" is trailing data on the face line,
             // not another face. The STCNOFF lines hold 11 numbers: 3 position, 3 colour, 3 normal
             // and 2 texture.
             std::string("NOFF\n3 1 0\n0 0 0 0 0 1 1 0 0\n0 0 1 0 1 0\n0 0 1\n3 0 1 2\n"),
             std::string("OFFX\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2 3 0 1 2\n"),
             std::string("STCNOFF\n3 1 0\n" + std::string("0 0 0 1 1 1 1 1 1 1 1\n1 0 0 1 1 1 1 1 1 1 1\n") +
                         "0 1 0 1 1 1 1 1 1 1 1\n3 0 1 2\n"),
         }) {
        const auto format = decodeOffKeyword(text.data(), text.size());
        ASSERT_TRUE(format);
        Mesh strict;
        MeshFlags strictFlags{};
        ASSERT_TRUE(readOffText(text.data(), text.size(), *format, strict, strictFlags));
        const WildRead r = readWild(text);
        ASSERT_TRUE(r.ok) << r.error.message;
        EXPECT_EQ(r.signature, meshSignature(strict)) << text;
        EXPECT_EQ(r.format, *format);
    }
}

TEST(OffInTheWild, RefusesWhatIsNotAThreeDimensionalOffMesh) {
    struct Case {
        const char* name;
        std::string text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"4OFF", "4OFF\n16 12 32\n-1 -1 -1 -1\n", 1, "a 4-dimensional mesh (4OFF): Tessary opens 3-dimensional meshes"},
        {"nOFF of dimension 4", "nOFF\n4\n1 0 0\n0 0 0 0\n", 2, "a 4-dimensional mesh (nOFF)"},
        {"appearance wrapper", "appearance { +edge }\n{ OFF 3 1 0 }", 1, "appearance"},
        {"binary OFF", "OFF BINARY\n\x00\x00", 1, "binary OFF"},
        {"comment only", "# nothing here\n", 2, "empty"},
        {"a word first", "hello 3 1 0\n", 1, "not an OFF file"},
        {"count too large", "OFF\n353535235358 1 0\n0 0 0\n", 2, "the vertex count 353535235358 is too large"},
        {"glued count too large", "OFF353535235358 1 0\n", 1, "the vertex count 353535235358 is too large"},
        {"face count too large", "# c\nOFF\n3 99999999999 0\n", 3, "the face count 99999999999 is too large"},
        {"RGBA line short of a position", "COFF\n2 1 0\n0 0 0 1 1 1 1\n0 0\n2 0 1\n", 0, ""},
        {"relaxed counts cannot fit", "# c\nOFF\n1000 1000 0\n0 0 0\n", 3, "cannot fit"},
        // Line ends of every kind count once: CR alone, and CR LF.
        {"CR-only, refused on line 7", "OFF\r3 2 0\r0 0 0\r1 0 0\r0 1 0\r3 0 1 2\r3 0 1 5\r", 7,
         "face 1 names vertex 5"},
        {"CR LF, refused on line 7", "OFF\r\n3 2 0\r\n0 0 0\r\n1 0 0\r\n0 1 0\r\n3 0 1 2\r\n3 0 1 5\r\n", 7,
         "face 1 names vertex 5"},
        {"comment hides an index", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 # 2\n", 0, "corners of face 0"},
    };
    for (const Case& c : cases) {
        const WildRead r = readWild(c.text);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(r.error.message.empty()) << c.name;
        if (c.line != 0) {
            EXPECT_EQ(r.error.line, c.line) << c.name << ": " << r.error.message;
        }
        EXPECT_NE(r.error.message.find(c.says), std::string::npos) << c.name << ": " << r.error.message;
    }
}

// The strict grammar says "too large" as well, rather than "expected a whole number".
TEST(OffReader, SaysWhenACountIsTooLarge) {
    Mesh mesh;
    MeshFlags flags{};
    MeshReadError error;
    // The token is a well-formed whole number that merely exceeds the range of int, so the message
    // repeats it in full and gives the limit.
    EXPECT_FALSE(readText("OFF\n353535235358 1 0\n", mesh, flags, &error));
    EXPECT_EQ(error.message, "the vertex count 353535235358 is too large (Tessary reads at most 2147483647)");
    EXPECT_EQ(error.line, 2);
}

// The sample files that only the relaxed grammar reads give the mesh of their cleaned text.
TEST(OffInTheWild, SampleFilesOpenAsTheirCleanedText) {
    const std::string unitCube = readFile(sharedMeshPath("gv-unitcube.off"));
    std::string cleaned;
    for (std::size_t i = 0; i < unitCube.size(); ++i) {
        if (unitCube[i] == '#') {
            // The skip stops on the line end without consuming it, and the append below then
            // copies it. "0 0 # x\n1" becomes "0 0 \n1", so the line structure that the relaxed
            // grammar relies on survives.
            while (i < unitCube.size() && unitCube[i] != '\n') {
                ++i;
            }
        }
        // A comment on a last line without a line end leaves i at the size of the text, where
        // there is no character to copy.
        if (i < unitCube.size()) {
            cleaned += unitCube[i];
        }
    }
    const WildRead wild = readWild(unitCube);
    const WildRead clean = readWild(cleaned);
    // Both reads must succeed before the signatures mean anything, since refused reads carry equal
    // empty ones.
    ASSERT_TRUE(wild.ok) << wild.error.message;
    ASSERT_TRUE(clean.ok) << clean.error.message;
    EXPECT_EQ(wild.signature, clean.signature);

    // For these files only acceptance and the invariants checked in readWild are tested. EXPECT
    // lets the loop go on, so one run names all the files that are refused.
    for (const char* name :
         {"gv-abstr.off", "gv-facecube.off", "gv-tref.off", "gv-vertcube.off", "plane.off", "sphere966.off"}) {
        const WildRead r = readWild(readFile(sharedMeshPath(name)));
        EXPECT_TRUE(r.ok) << name << ": line " << r.error.line << ": " << r.error.message;
    }
}

}  // namespace
}  // namespace tessary::test
