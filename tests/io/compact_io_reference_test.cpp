// Files in and out of the compact mesh against the pointer mesh's readers and writers: the
// same flags, records and positions from every sample file in every format, the same bytes
// written in every format, and the same refusals, wherever the parallel parse cuts the text.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "io/compact_mesh_reader.h"
#include "io/compact_mesh_writers.h"
#include "io/compact_off_reader.h"
#include "io/compact_off_writer.h"
#include "io/mesh_reader.h"
#include "io/mesh_writers.h"
#include "io/off_reader.h"
#include "mesh/compact_mesh_snapshot.h"
#include "support/kernel_comparison.h"
#include "support/test_support.h"

namespace tessary {
namespace {

// What both kernels made of the same input.
struct BothReads {
    // The plain fields hold the pointer kernel's outcome and the compact ones the other kernel's,
    // so expectSameRead can compare them pair by pair.
    bool ok = false;
    bool compactOk = false;
    OffReadError error;
    OffReadError compactError;
    MeshFlags flags{};
    MeshFlags compactFlags{};
    Mesh mesh;
    CompactMesh compact;
};

// Walks the list from its head, so the result records the order of the vertices as well as their
// coordinates. The values are later compared exactly, with no tolerance.
std::vector<double> positionsNewestFirst(const Mesh& mesh) {
    std::vector<double> out;
    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        out.insert(out.end(), {v->position.x, v->position.y, v->position.z});
    }
    return out;
}

// Relies on vertices() visiting in the same order as the pointer mesh's list; a different order
// fails the comparison even when the set of points is equal.
std::vector<double> positionsNewestFirst(const CompactMesh& mesh) {
    std::vector<double> out;
    for (VertexId v : mesh.vertices()) {
        out.insert(out.end(), {mesh.position(v).x, mesh.position(v).y, mesh.position(v).z});
    }
    return out;
}

// The same outcome: both read it with the same flags, records, links and positions, and
// the compact result passes the invariant checker; or both refuse it with the same words.
void expectSameRead(const BothReads& r, const std::string& what) {
    SCOPED_TRACE(what);
    // A failed ASSERT leaves only this function, not the test that called it, so callers that go
    // on to use the meshes must check both results themselves.
    ASSERT_EQ(r.compactOk, r.ok) << r.error.message << " / " << r.compactError.message;
    // Equality was asserted above, so here both readers refused. Whether the old mesh survived is
    // left to the caller to check.
    if (!r.ok) {
        EXPECT_EQ(r.compactError.line, r.error.line);
        EXPECT_EQ(r.compactError.message, r.error.message);
        return;
    }
    EXPECT_EQ(toBits(r.compactFlags), toBits(r.flags));
    EXPECT_EQ(test::linkSignature(r.compact), test::linkSignature(r.mesh));
    EXPECT_EQ(positionsNewestFirst(r.compact), positionsNewestFirst(r.mesh));
    // A mesh flagged BadBoundary is spared the invariant checker, but its flags, links and
    // positions still had to match above.
    if (!hasFlag(r.flags, MeshFlags::BadBoundary)) {
        EXPECT_EQ(checkMeshInvariants(r.compact), "");
    }
}

void readBothFiles(const std::string& path, BothReads& r) {
    MeshFileKind kind;
    MeshFileKind compactKind;
    r.ok = readMeshFile(path, r.mesh, r.flags, kind, &r.error);
    r.compactOk = readCompactMeshFile(path, r.compact, r.compactFlags, compactKind, &r.compactError);
    // Compared after refused reads as well, so the two readers must agree on the detected kind
    // even for a file neither of them opens.
    EXPECT_EQ(compactKind.format, kind.format);
    EXPECT_EQ(compactKind.offFormat, kind.offFormat);
}

void readBothOffData(const std::string& text, BothReads& r) {
    // Both start from the same value, so a reader that returns without setting its format still
    // compares equal to one that does the same.
    OffFormat format = OffPlain;
    OffFormat compactFormat = OffPlain;
    r.ok = readOffData(text.data(), text.size(), r.mesh, r.flags, format, &r.error);
    r.compactOk = readCompactOffData(text.data(), text.size(), r.compact, r.compactFlags, compactFormat,
                                     &r.compactError);
    EXPECT_EQ(compactFormat, format);
}

void readBothOffText(const std::string& text, BothReads& r) {
    // The caller states the format here instead of having it detected, so there is no format
    // result to compare, only the outcome and the meshes.
    r.ok = readOffText(text.data(), text.size(), OffPlain, r.mesh, r.flags, &r.error);
    r.compactOk = readCompactOffText(text.data(), text.size(), OffPlain, r.compact, r.compactFlags, &r.compactError);
}

using PointerWrite = std::function<bool(const std::string&, Mesh&, std::string*)>;
using CompactWrite = std::function<bool(const std::string&, const CompactMesh&, std::string*)>;
// One row of the table that pairs the two kernels' writers. The name also serves as the file
// suffix and as the key by which the sample test picks formats to reopen.
struct Format {
    const char* name;
    PointerWrite pointer;
    CompactWrite compact;
};

const std::vector<Format>& everyFormat() {
    // Built once, on the first call, and returned by reference afterwards. Each pair must pass the
    // same options, such as the normals switch or the solid name "part", or the bytes would differ
    // for reasons unrelated to the kernels.
    static const std::vector<Format> formats = {
        {"off", [](auto& p, Mesh& m, auto* e) { return writeOffMesh(p, m, false, e); },
         [](auto& p, const CompactMesh& m, auto* e) { return writeCompactOff(p, m, false, e); }},
        {"noff", [](auto& p, Mesh& m, auto* e) { return writeOffMesh(p, m, true, e); },
         [](auto& p, const CompactMesh& m, auto* e) { return writeCompactOff(p, m, true, e); }},
        {"stl", [](auto& p, Mesh& m, auto* e) { return writeStlBinary(p, m, e); },
         [](auto& p, const CompactMesh& m, auto* e) { return writeCompactStlBinary(p, m, e); }},
        {"ascii.stl", [](auto& p, Mesh& m, auto* e) { return writeStlAscii(p, m, "part", e); },
         [](auto& p, const CompactMesh& m, auto* e) { return writeCompactStlAscii(p, m, "part", e); }},
        {"ply", [](auto& p, Mesh& m, auto* e) { return writePly(p, m, e); },
         [](auto& p, const CompactMesh& m, auto* e) { return writeCompactPly(p, m, e); }},
        {"obj", [](auto& p, Mesh& m, auto* e) { return writeObj(p, m, e); },
         [](auto& p, const CompactMesh& m, auto* e) { return writeCompactObj(p, m, e); }},
        {"pts", [](auto& p, Mesh& m, auto* e) { return writePointCloud(p, m, e); },
         [](auto& p, const CompactMesh& m, auto* e) { return writeCompactPointCloud(p, m, e); }},
    };
    return formats;
}

std::string savedBy(const test::ScratchDir& dir, const std::string& name, const std::function<bool(const std::string&, std::string*)>& write) {
    const std::string path = dir.file(name);
    std::string error;
    // Non-fatal, because the fatal gtest macros cannot be used in a function that returns a value.
    // After a failed write the code still goes on to read the path.
    EXPECT_TRUE(write(path, &error)) << name << ": " << error;
    return test::readFile(path);
}

void expectSameSavedBytes(Mesh& reference, const CompactMesh& mesh, const std::string& what) {
    test::ScratchDir dir;
    for (const Format& format : everyFormat()) {
        // The prefixes keep the two outputs apart in the shared folder: pointer.off and
        // compact.off, for example.
        const std::string expected = savedBy(dir, std::string("pointer.") + format.name,
                                             [&](auto& p, auto* e) { return format.pointer(p, reference, e); });
        const std::string actual = savedBy(dir, std::string("compact.") + format.name,
                                           [&](auto& p, auto* e) { return format.compact(p, mesh, e); });
        // Compares inside EXPECT_TRUE so that a mismatch reports only the sample and format;
        // EXPECT_EQ would print the contents, which run to megabytes for the large grid.
        EXPECT_TRUE(actual == expected) << what << ": " << format.name << " bytes differ";
    }
}

// Run after the read comparison and before saving, so both kernels write from refreshed geometry.
// The compact mesh is told when the boundary is bad through its argument; the pointer mesh takes
// none.
void updateBoth(BothReads& r) {
    r.mesh.updateGeometry();
    r.compact.updateGeometry(!hasFlag(r.compactFlags, MeshFlags::BadBoundary));
}

std::vector<std::filesystem::path> sampleMeshes() {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TESSARY_TEST_DATA_DIR) + "/meshes")) {
        paths.push_back(entry.path());
    }
    // Directory iteration order is unspecified; sorting makes the order of samples, and so of
    // failures, repeatable.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Every sample opens the same through both kernels, and saves the same bytes in every
// format through both; the packed undo state saves them too. The files saved as STL, PLY
// and OBJ open the same through both again.
TEST(CompactIoReference, EverySampleMeshInEveryFormat) {
    // Counts the samples that both kernels opened, so that a folder with few readable files cannot
    // let the loop pass with little or nothing compared.
    int read = 0;
    for (const auto& path : sampleMeshes()) {
        const std::string name = path.filename().string();
        BothReads r;
        readBothFiles(path.string(), r);
        expectSameRead(r, name);
        // Needed even after expectSameRead, whose fatal check returns only from itself. A refused
        // sample has no mesh to save.
        if (!r.ok || !r.compactOk) {
            continue;
        }
        ++read;
        updateBoth(r);
        expectSameSavedBytes(r.mesh, r.compact, name);
        CompactMesh unpacked;
        // The unpacked mesh gets no updateGeometry call, so everything the writers depend on has
        // to survive packing and unpacking.
        unpackCompactMesh(packCompactMesh(r.compact), unpacked);
        expectSameSavedBytes(r.mesh, unpacked, name + " unpacked");

        test::ScratchDir dir;
        // "saved.stl" and "saved.ascii.stl" both end in .stl, so the extension alone does not tell
        // the two STL forms apart on reopening.
        for (const char* format : {"stl", "ascii.stl", "ply", "obj"}) {
            for (const Format& f : everyFormat()) {
                if (std::string(f.name) == format) {
                    const std::string saved = dir.file(std::string("saved.") + format);
                    // Saving with the pointer writer alone is enough, since the compact writer's
                    // bytes were compared with it just above.
                    ASSERT_TRUE(f.pointer(saved, r.mesh, nullptr));
                    BothReads again;
                    readBothFiles(saved, again);
                    expectSameRead(again, name + " saved as " + format);
                }
            }
        }
    }
    EXPECT_GE(read, 20);
}

// A mesh laid out as the writers lay it out, of `n` x `n` squares, with a few polygons.
std::string gridText(int n, const char* lineEnd, bool finalNewline) {
    Mesh mesh;
    // A grid of n has (n + 1) x (n + 1) vertices and 2 x n x n triangles: n = 6 gives 49 and 72.
    test::buildFlatGrid(mesh, n);
    mesh.updateGeometry();
    test::ScratchDir dir;
    const std::string path = dir.file("grid.off");
    EXPECT_TRUE(writeOffMesh(path, mesh, false));
    std::string text;
    for (char c : test::readFile(path)) {
        if (c == '\n') {
            text += lineEnd;
        } else {
            text += c;
        }
    }
    if (!finalNewline) {
        // Removes the whole line end, two characters for CRLF; taking off one would leave a lone
        // CR at the end of the text. This counts on the writer ending the file with a newline.
        text.resize(text.size() - std::string(lineEnd).size());
    }
    return text;
}

// Resets the chunk size when a test ends, however it ends.
struct ChunkBytes {
    // The chunk size is a setting shared by the whole process, so leaving it changed would affect
    // later tests. Zero puts the default back. Two of these objects should not overlap, because
    // the inner one resets to the default and not to the outer size.
    explicit ChunkBytes(std::size_t bytes) { setCompactOffChunkBytes(bytes); }
    ~ChunkBytes() { setCompactOffChunkBytes(0); }
};

// Chunk boundaries inside numbers, at line ends, between CR and LF and inside comments give
// the sequential parse's result, for every layout the strict and relaxed grammars read.
TEST(CompactIoReference, ChunkBoundariesNeverChangeTheMesh) {
    const std::string lf = gridText(6, "\n", true);
    struct Case {
        const char* name;
        std::string text;
        bool parallel;  // laid out one record per line
    };
    // The cases marked false each break the layout of one record per line: an empty line, a vertex
    // or face split over lines, a vertex begun on the counts line, or a comment. They must give
    // the same mesh through the sequential parse. Extra words after a face's corners, or after the
    // last face, do not break the layout.
    const Case cases[] = {
        {"LF", lf, true},
        {"CRLF", gridText(6, "\r\n", true), true},
        {"no final newline", gridText(6, "\n", false), true},
        {"CRLF without a final newline", gridText(6, "\r\n", false), true},
        {"trailing text on face lines",
         "OFF\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1.5 0\n3 0 1 2 1 0 0\n3 0 2 3  0.5 0.5 0.5 1\n", true},
        {"text after the last face", "OFF\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1.5 0\n3 0 1 2\n3 0 2 3\nmore words\n",
         true},
        {"polygons and a lone corner",
         "OFF\n6 3 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n2 0 0\n2 1 0\n4 0 1 2 3\n5 1 4 5 2 0\n1 3\n", true},
        {"blank line between records", "OFF\n4 2 0\n0 0 0\n1 0 0\n\n1 1 0\n0 1.5 0\n3 0 1 2\n3 0 2 3\n", false},
        {"record across lines", "OFF\n4 2 0\n0 0\n0\n1 0 0\n1 1 0\n0 1.5 0\n3 0 1\n2\n3 0 2 3\n", false},
        {"numbers on the header line", "OFF\n4 2 0 0 0 0\n1 0 0\n1 1 0\n0 1.5 0\n3 0 1 2\n3 0 2 3\n", false},
        {"comment in the vertices",
         "OFF\n4 2 0\n0 0 0\n# a comment\n1 0 0\n1 1 0\n0 1.5 0 # here\n3 0 1 2\n3 0 2 3\n", false},
    };
    for (const Case& c : cases) {
        // The tiny sizes push the cuts into numbers and between CR and LF, the odd ones shift them
        // against the records, and 0 runs the default size.
        for (std::size_t bytes : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{8},
                                  std::size_t{13}, std::size_t{64}, std::size_t{0}}) {
            ChunkBytes chunks(bytes);
            const std::string what = std::string(c.name) + ", chunks of " + std::to_string(bytes);
            // The counter keeps growing across reads, so only the difference means anything, and
            // it has to be taken before the first of the two reads.
            const std::uint64_t parallelBefore = compactOffParallelBodies();
            BothReads data;
            readBothOffData(c.text, data);
            expectSameRead(data, what);
            BothReads strict;
            readBothOffText(c.text, strict);
            expectSameRead(strict, what + ", strict");
            // Two reads of the text, one detecting the format and one strict, so the parallel path
            // must be counted twice or not at all. Without this check a silent fall back to the
            // sequential parse would still pass, as the meshes would be equal.
            EXPECT_EQ(compactOffParallelBodies() - parallelBefore, c.parallel ? 2U : 0U) << what;
        }
    }
}

// Broken files, refused by the sequential parse, with each chunk size: the same line and
// message from both kernels, and the compact mesh left as it was.
TEST(CompactIoReference, RefusesWhatThePointerReaderRefuses) {
    const std::string grid = gridText(4, "\n", true);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = grid;
        // Searches from the end so that the damage lands late in the text, after many good records
        // have been parsed. If the pattern is not found, the check below reports it before replace
        // throws for a position out of range.
        const std::size_t at = text.rfind(from);
        EXPECT_NE(at, std::string::npos);
        return text.replace(at, from.size(), to);
    };
    // Covers missing or impossible counts, fewer records than promised, bad indices, a face
    // without corners, unreadable or non-finite numbers and unsupported headers. Values such as
    // 1e39 fit in a double but must still be refused. A file that declares no vertices and no
    // faces is refused too, rather than read as an empty mesh.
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
        for (std::size_t bytes : {std::size_t{1}, std::size_t{7}, std::size_t{0}}) {
            ChunkBytes chunks(bytes);
            const std::string what = text.substr(0, 30) + ", chunks of " + std::to_string(bytes);
            for (bool strict : {true, false}) {
                BothReads r;
                // Both meshes start as the same tetrahedron, so a refused read has something to
                // destroy. With empty meshes, a reader that cleared its target before failing
                // would go unnoticed.
                test::buildTetrahedron(r.mesh);
                test::BuilderInput tetrahedron = test::builderInputOf(r.mesh);
                test::buildCompact(tetrahedron, r.compact);
                const std::vector<long> before = test::linkSignature(r.compact);
                OffFormat format = OffPlain;
                if (strict) {
                    r.ok = readOffText(text.data(), text.size(), OffPlain, r.mesh, r.flags, &r.error);
                    r.compactOk = readCompactOffText(text.data(), text.size(), OffPlain, r.compact, r.compactFlags,
                                                     &r.compactError);
                } else {
                    r.ok = readOffData(text.data(), text.size(), r.mesh, r.flags, format, &r.error);
                    r.compactOk = readCompactOffData(text.data(), text.size(), r.compact, r.compactFlags, format,
                                                     &r.compactError);
                }
                // expectSameRead accepts two successes as well, so the refusal itself needs its
                // own check; the compact reader's refusal then follows from the comparison.
                EXPECT_FALSE(r.ok) << what;
                expectSameRead(r, what + (strict ? ", strict" : ""));
                // Only the compact mesh is held to keeping its old contents; nothing here checks
                // the pointer mesh after a refusal.
                EXPECT_EQ(test::linkSignature(r.compact), before) << what << " changed the mesh";
            }
        }
    }
}

// Files far larger than one chunk, one thread's share and one formatting block.
TEST(CompactIoReference, LargeFileOpensAndSavesTheSame) {
    test::ScratchDir dir;
    const std::string path = dir.file("large.off");
    test::writeFile(path, gridText(420, "\n", true));  // 177,241 vertices, 352,800 faces
    // No ChunkBytes object is in force, so this read uses the default chunk size.
    const std::uint64_t parallelBefore = compactOffParallelBodies();
    BothReads r;
    readBothFiles(path, r);
    expectSameRead(r, "large grid");
    // The file is read once by the compact reader, so one parallel parse is expected here, against
    // two in the chunk test.
    EXPECT_EQ(compactOffParallelBodies() - parallelBefore, 1U);
    updateBoth(r);
    expectSameSavedBytes(r.mesh, r.compact, "large grid");
}

}  // namespace
}  // namespace tessary
