// The parallel OFF parse against a parse of the whole body as one chunk: wherever the
// chunks cut the text, the same flags, records, links and positions, and the same refusals
// with the mesh left as it was. A file read as its bytes arrive gives what its bytes in
// memory give.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "io/mesh_reader.h"
#include "io/off_reader.h"
#include "io/off_writer.h"
#include "support/mesh_signature.h"
#include "support/test_support.h"

namespace tessary {
namespace {

// Chunks larger than any test file: the body is read as one piece.
constexpr std::size_t kOneChunk = std::size_t{1} << 40;

// Sets the chunk size for a scope, and restores the default however the scope ends.
struct ChunkBytes {
    explicit ChunkBytes(std::size_t bytes) { setOffChunkBytes(bytes); }
    ~ChunkBytes() { setOffChunkBytes(0); }
};

struct Read {
    bool ok = false;
    MeshReadError error;
    MeshFlags flags{};
    OffFormat format = OffPlain;
    Mesh mesh;
};

std::vector<double> positionsNewestFirst(const Mesh& mesh) {
    std::vector<double> out;
    for (VertexId v : mesh.vertices()) {
        out.insert(out.end(), {mesh.position(v).x, mesh.position(v).y, mesh.position(v).z});
    }
    return out;
}

// The relaxed grammar (strict first), or the strict one alone.
void readOff(const std::string& text, bool strict, Read& r) {
    r.ok = strict ? readOffText(text.data(), text.size(), OffPlain, r.mesh, r.flags, &r.error)
                  : readOffData(text.data(), text.size(), r.mesh, r.flags, r.format, &r.error);
}

Read readInOneChunk(const std::string& text, bool strict) {
    ChunkBytes chunks(kOneChunk);
    Read r;
    readOff(text, strict, r);
    return r;
}

// The same outcome: the same flags, format, records, links, positions and colours, and the result
// passes the invariant checker; or the same refusal, line and words.
void expectSameRead(const Read& actual, const Read& expected, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(actual.ok, expected.ok) << actual.error.message << " / " << expected.error.message;
    if (!expected.ok) {
        EXPECT_EQ(actual.error.line, expected.error.line);
        EXPECT_EQ(actual.error.message, expected.error.message);
        return;
    }
    EXPECT_EQ(toBits(actual.flags), toBits(expected.flags));
    EXPECT_EQ(actual.format, expected.format);
    EXPECT_EQ(test::linkSignature(actual.mesh), test::linkSignature(expected.mesh));
    EXPECT_EQ(positionsNewestFirst(actual.mesh), positionsNewestFirst(expected.mesh));
    EXPECT_TRUE(actual.mesh.vertexColors() == expected.mesh.vertexColors());
    EXPECT_TRUE(actual.mesh.faceColors() == expected.mesh.faceColors());
    if (!hasFlag(expected.flags, MeshFlags::BadBoundary)) {
        EXPECT_MESH_VALID(actual.mesh);
    }
}

// A mesh laid out as the writer lays it out, of `n` x `n` squares.
std::string gridText(int n, const char* lineEnd, bool finalNewline) {
    Mesh mesh;
    test::buildFlatGrid(mesh, n);
    test::ScratchDir dir;
    const std::string path = dir.file("grid.off");
    EXPECT_TRUE(writeOff(path, mesh, false));
    std::string text;
    for (char c : test::readFile(path)) {
        if (c == '\n') {
            text += lineEnd;
        } else {
            text += c;
        }
    }
    if (!finalNewline) {
        text.resize(text.size() - std::string(lineEnd).size());
    }
    return text;
}

// Chunk boundaries inside numbers, at line ends, between CR and LF and inside comments give
// the one-chunk parse's result, for every layout the strict and relaxed grammars read.
TEST(OffChunks, ChunkBoundariesNeverChangeTheMesh) {
    const std::string lf = gridText(6, "\n", true);
    struct Case {
        const char* name;
        std::string text;
        bool parallel;  // laid out one record per line
    };
    const Case cases[] = {
        {"LF", lf, true},
        {"CRLF", gridText(6, "\r\n", true), true},
        {"no final newline", gridText(6, "\n", false), true},
        {"CRLF without a final newline", gridText(6, "\r\n", false), true},
        {"trailing text on face lines",
         "OFF\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1.5 0\n3 0 1 2 1 0 0\n3 0 2 3  0.5 0.5 0.5 1\n", true},
        {"text after the last face", "OFF\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1.5 0\n3 0 1 2\n3 0 2 3\nmore words\n", true},
        {"polygons and a lone corner",
         "OFF\n6 3 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n2 0 0\n2 1 0\n4 0 1 2 3\n5 1 4 5 2 0\n1 3\n", true},
        {"blank line between records", "OFF\n4 2 0\n0 0 0\n1 0 0\n\n1 1 0\n0 1.5 0\n3 0 1 2\n3 0 2 3\n", false},
        {"record across lines", "OFF\n4 2 0\n0 0\n0\n1 0 0\n1 1 0\n0 1.5 0\n3 0 1\n2\n3 0 2 3\n", false},
        {"numbers on the header line", "OFF\n4 2 0 0 0 0\n1 0 0\n1 1 0\n0 1.5 0\n3 0 1 2\n3 0 2 3\n", false},
        {"comment in the vertices", "OFF\n4 2 0\n0 0 0\n# a comment\n1 0 0\n1 1 0\n0 1.5 0 # here\n3 0 1 2\n3 0 2 3\n",
         false},
    };
    for (const Case& c : cases) {
        for (bool strict : {false, true}) {
            const Read expected = readInOneChunk(c.text, strict);
            ASSERT_TRUE(expected.ok || strict) << c.name << ": " << expected.error.message;
            for (std::size_t bytes : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{8},
                                      std::size_t{13}, std::size_t{64}, std::size_t{0}}) {
                ChunkBytes chunks(bytes);
                const std::string what =
                    std::string(c.name) + ", chunks of " + std::to_string(bytes) + (strict ? ", strict" : "");
                const std::uint64_t parallelBefore = compactOffParallelBodies();
                Read actual;
                readOff(c.text, strict, actual);
                expectSameRead(actual, expected, what);
                // The relaxed read tries the strict grammar first: one parallel body either way.
                EXPECT_EQ(compactOffParallelBodies() - parallelBefore, c.parallel ? 1U : 0U) << what;
            }
        }
    }
}

// Broken files, refused by the one-chunk parse, with each chunk size: the same line and
// message, and the mesh left as it was.
TEST(OffChunks, RefusalsDoNotDependOnTheChunks) {
    const std::string grid = gridText(4, "\n", true);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = grid;
        const std::size_t at = text.rfind(from);
        EXPECT_NE(at, std::string::npos);
        return text.replace(at, from.size(), to);
    };
    const std::string refused[] = {
        "OFF",
        "OFF\n3 1 0\n",
        "OFF\n2147483647 1 0\n0 0 0\n",
        "OFF\n99999999999 1 0\n",
        "OFF\n-3 1 0\n",
        "OFF\n3 -1 0\n0 0 0\n1 0 0\n0 1 0\n",
        "OFF\n0 0 0\n",
        "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1\n",
        "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
        "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n",
        "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 -1\n",
        "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n0\n",
        "OFF\n3 1 0\nnan 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
        "OFF\n3 1 0\n0 inf 0\n1 0 0\n0 1 0\n3 0 1 2\n",
        "OFF\n3 1 0\n1e39 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
        "OFF\n3 1 0\n0 zero 0\n1 0 0\n0 1 0\n3 0 1 2\n",
        "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 one 2\n",
        "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 # 2\n",
        "4OFF\n16 12 32\n-1 -1 -1 -1\n",
        "nOFF\n4\n1 0 0\n0 0 0 0\n",
        "OFF BINARY\n",
        "# nothing here\n",
        "hello 3 1 0\n",
        "OFF353535235358 1 0\n",
        "# c\nOFF\n1000 1000 0\n0 0 0\n",
        replaced("\n3 ", "\n3 99 "),  // an index out of range in the last face
        replaced(" 0 0\n", " 0 1e40\n"),
        grid.substr(0, grid.size() - 7),  // the last face cut short
    };
    for (const std::string& text : refused) {
        for (bool strict : {true, false}) {
            const Read expected = readInOneChunk(text, strict);
            for (std::size_t bytes : {std::size_t{1}, std::size_t{7}, std::size_t{0}}) {
                ChunkBytes chunks(bytes);
                const std::string what =
                    text.substr(0, 30) + ", chunks of " + std::to_string(bytes) + (strict ? ", strict" : "");
                Read actual;
                test::buildTetrahedron(actual.mesh);
                const std::vector<long> before = test::linkSignature(actual.mesh);
                readOff(text, strict, actual);
                EXPECT_FALSE(actual.ok) << what;
                expectSameRead(actual, expected, what);
                EXPECT_EQ(test::linkSignature(actual.mesh), before) << what << " changed the mesh";
            }
        }
    }
}

// A file far larger than one chunk and one thread's share opens as in one chunk.
TEST(OffChunks, LargeFileOpensAsInOneChunk) {
    const std::string text = gridText(420, "\n", true);  // 177,241 vertices, 352,800 faces
    const Read expected = readInOneChunk(text, false);
    ASSERT_TRUE(expected.ok) << expected.error.message;
    const std::uint64_t parallelBefore = compactOffParallelBodies();
    Read actual;
    readOff(text, false, actual);
    EXPECT_EQ(compactOffParallelBodies() - parallelBefore, 1U);
    expectSameRead(actual, expected, "large grid");
}

// The file read as it arrives, piece by piece, against its bytes read in memory: the same
// mesh, or nothing decided (and the mesh untouched) for each file the parallel parse leaves
// to the whole read. Through readMeshFile, the same result and the same refusal either way.
TEST(OffChunks, FileReadAsItArrivesGivesWhatItsBytesGive) {
    const std::string grid = gridText(30, "\n", true);  // well past the first look at a file
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = grid;
        const std::size_t at = text.rfind(from);
        EXPECT_NE(at, std::string::npos);
        return text.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        std::string text;
        bool parallel;
    };
    const Case cases[] = {
        {"LF", grid, true},
        {"CRLF", gridText(30, "\r\n", true), true},
        {"no final newline", gridText(30, "\n", false), true},
        {"face colours and text after the last face", grid.substr(0, grid.size() - 1) + " 255 0 0\n3 4 5 6 7\n", true},
        {"colour keyword", "COFF\n3 1 0\n0 0 0 1 0 0\n1 0 0 0 1 0\n0 1 0 0 0 1\n3 0 1 2\n" + std::string(5000, ' '),
         true},
        {"comment in the faces", replaced("\n3 ", "\n# note\n3 "), false},
        {"two records on one line", replaced("\n3 ", " 3 "), false},
        {"counts glued to the keyword", "OFF" + grid.substr(4), false},
        {"index out of range", replaced("\n3 ", "\n3 9999 "), false},
        {"last face cut short", grid.substr(0, grid.size() - 7), false},
        {"more faces claimed than written", replaced(" 1800 2760", " 1801 2760"), false},
    };
    for (const Case& c : cases) {
        test::ScratchDir dir;
        const std::string path = dir.file("mesh.off");
        test::writeFile(path, c.text);
        const Read expected = readInOneChunk(c.text, false);
        for (std::size_t bytes : {std::size_t{61}, std::size_t{4096}, std::size_t{0}}) {
            ChunkBytes chunks(bytes);
            const std::string what = std::string(c.name) + ", pieces of " + std::to_string(bytes);
            Read actual;
            test::buildTetrahedron(actual.mesh);
            const std::vector<long> before = test::linkSignature(actual.mesh);
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            actual.ok = readOffFileInParallel(fd, actual.mesh, actual.flags, actual.format);
            ::close(fd);
            EXPECT_EQ(actual.ok, c.parallel) << what;
            if (actual.ok) {
                expectSameRead(actual, expected, what);
            } else {
                EXPECT_EQ(test::linkSignature(actual.mesh), before) << what << " changed the mesh";
            }

            Read whole;
            MeshFileKind kind;
            whole.ok = readMeshFile(path, whole.mesh, whole.flags, kind, &whole.error);
            whole.format = kind.offFormat;
            expectSameRead(whole, expected, what + ", readMeshFile");
        }
    }
}

// The file is read as far as its last face and never loaded whole: a file whose faces are
// followed by a terabyte (a hole in the file, which takes no disk) opens like its mesh.
TEST(OffChunks, WhatFollowsTheLastFaceIsNeverRead) {
    const std::string grid = gridText(30, "\n", true);
    test::ScratchDir dir;
    const std::string path = dir.file("tail.off");
    test::writeFile(path, grid);
    if (::truncate(path.c_str(), static_cast<off_t>(std::uint64_t{1} << 40)) != 0) {
        GTEST_SKIP() << "the file system holds no file of a terabyte";
    }
    const Read expected = readInOneChunk(grid, false);
    Read actual;
    MeshFileKind kind;
    actual.ok = readMeshFile(path, actual.mesh, actual.flags, kind, &actual.error);
    actual.format = kind.offFormat;
    expectSameRead(actual, expected, "a terabyte after the faces");
}

}  // namespace
}  // namespace tessary
