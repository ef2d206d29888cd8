// Files written from the mesh: number formatting, OFF/NOFF layout, and that a failed
// write never destroys the file that was there before.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "io/mesh_writers.h"
#include "io/number_text.h"
#include "io/off_writer.h"
#include "io/output_file.h"
#include "io/record_text.h"
#include "mesh/mesh.h"
#include "support/test_support.h"

namespace tessary::test {
namespace {

// These tests check the text and bytes that mesh writers put on disk by reading the files back as
// strings and comparing them with expected content. Tests that need a mesh build it, call
// updateGeometry(true) and then write into a ScratchDir, so paths never collide between tests. The
// two FileSafety tests look past the contents at what surrounds them: leftover entries in the
// folder, links, permission bits and device nodes.
TEST(NumberText, FormatsLikeSixDigitG) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0"},
        {1.0, "1"},
        {-0.5, "-0.5"},
        {static_cast<double>(0.1f), "0.1"},
        {1e-7, "1e-07"},
        {123456.0, "123456"},
        {1234567.0, "1.23457e+06"},
        {0.000123456, "0.000123456"},
        {-0.0, "-0"},
        {2.5e-5, "2.5e-05"},
    };
    // Six significant digits decide the form: 1234567 needs seven, so it rounds to 1.23457e+06,
    // while 123456 fits and stays plain. 0.1f widened to double is slightly above 0.1, and the
    // rounding hides that.
    for (const Case& c : cases) {
        std::string out;
        appendGeneral6(out, c.value);
        EXPECT_EQ(out, c.text) << c.value;
    }
}

TEST(OffWriter, WritesFlatOffAndSmoothNoffThatReadBack) {
    ScratchDir dir;
    Mesh mesh;
    buildUnitCube(mesh);
    mesh.updateGeometry(true);
    ASSERT_TRUE(writeOff(dir.file("flat.off"), mesh, false));
    ASSERT_TRUE(writeOff(dir.file("smooth.off"), mesh, true));
    const std::string flat = readFile(dir.file("flat.off"));
    const std::string smooth = readFile(dir.file("smooth.off"));
    EXPECT_EQ(flat.substr(0, 4), "OFF\n");
    EXPECT_EQ(smooth.substr(0, 5), "NOFF\n");
    // A cube has 8 vertices, 6 faces and 12 edges; 6 rather than 12 faces shows that the squares
    // are written whole, not as triangles.
    EXPECT_NE(flat.find("\n8 6 12\n"), std::string::npos) << flat;
    EXPECT_MESH_VALID(mesh);
}

// More lines than one block of the writer holds, so that blocks are formatted while the
// ones before them are written: every line still comes once, in its place.
TEST(OffWriter, LinesOfManyBlocksComeInOrder) {
    ScratchDir dir;
    const int count = 1100000;
    std::vector<Vector3> pos;
    pos.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The position depends on i, so a block that is lost, repeated or misplaced changes the
        // text.
        pos.emplace_back(i, -0.5 * i, 3);
    }
    Mesh mesh;
    // The two triangles use the first and last three vertices; those between belong to no face but
    // must still be written.
    buildMesh(mesh, pos, {{0, 1, 2}, {count - 1, count - 3, count - 2}});
    mesh.updateGeometry(true);
    ASSERT_MESH_VALID(mesh);
    ASSERT_TRUE(writeOff(dir.file("many.off"), mesh, false));
    std::string want = "OFF\n" + std::to_string(count) + " 2 " + std::to_string(mesh.edgeCount()) + "\n";
    // The file lists the highest id first, for vertices and faces alike, so both loops count down
    // to 0.
    for (int i = count; i-- > 0;) {
        appendVectorText(want, mesh.position(VertexId(static_cast<std::uint32_t>(i))));
        want += '\n';
    }
    for (int f = 2; f-- > 0;) {
        appendFaceLine(want, mesh, FaceId(static_cast<std::uint32_t>(f)));
    }
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both huge strings on a mismatch.
    EXPECT_TRUE(readFile(dir.file("many.off")) == want);
}

TEST(StlWriter, BinaryHeaderAndSize) {
    ScratchDir dir;
    Mesh mesh;
    buildTetrahedron(mesh);
    mesh.updateGeometry(true);
    ASSERT_TRUE(writeStlBinary(dir.file("t.stl"), mesh));
    const std::string bytes = readFile(dir.file("t.stl"));
    // Binary STL has an 80-byte header, a 4-byte count and 50 bytes per triangle: 84 + 4 * 50 =
    // 284.
    ASSERT_EQ(bytes.size(), 84u + 4u * 50u);
    // The count is little-endian, so its low byte comes first.
    EXPECT_EQ(bytes[80], 4);
    EXPECT_EQ(bytes[81], 0);
}

TEST(FileSafety, FailedWritesKeepTheOldFile) {
    ScratchDir dir;
    Mesh mesh;
    buildTetrahedron(mesh);
    mesh.updateGeometry(true);
    const std::string target = dir.file("keep.off");
    writeFile(target, "old contents");

    // A folder as the target, a missing folder, a full device.
    std::string error;
    EXPECT_FALSE(writeOff(dir.path(), mesh, false, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(writeOff(dir.file("no/such/folder.off"), mesh, false, &error));
    // Writes to this Linux device fail with "No space left"; systems without it skip the block.
    if (access("/dev/full", W_OK) == 0) {
        const std::string link = dir.file("full.off");
        ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
        EXPECT_FALSE(writeOff(link, mesh, false, &error)) << "through a link";
        EXPECT_NE(error.find("No space left"), std::string::npos) << error;
        // This removes the link itself, not the device, and keeps it out of the entry count below.
        std::filesystem::remove(link);
        EXPECT_FALSE(writeOff("/dev/full", mesh, false, &error));
        EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
        struct stat st {};
        ASSERT_EQ(stat("/dev/full", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device node was replaced";
    }
    EXPECT_EQ(readFile(target), "old contents");

    // An abandoned write leaves neither the target changed nor a temporary file behind.
    {
        OutputFile file;
        ASSERT_TRUE(file.open(target));
        // The scope ends with no further call on the file, so its destructor has to discard the
        // partial write.
        file.write("half a file");
    }
    EXPECT_EQ(readFile(target), "old contents");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    // Only keep.off may remain; a leftover temporary file would make this 2.
    EXPECT_EQ(entries, 1);
}

TEST(FileSafety, SavingKeepsModeAndWritesThroughLinks) {
    ScratchDir dir;
    Mesh mesh;
    buildTetrahedron(mesh);
    mesh.updateGeometry(true);
    const std::string real = dir.file("real.off");
    writeFile(real, "x");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    const std::string link = dir.file("link.off");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    ASSERT_TRUE(writeOff(link, mesh, false));
    struct stat st {};
    // lstat examines the link itself; a writer that renamed its output over the link would leave a
    // regular file here.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    // The mask drops the file type bits, leaving only the permissions to compare.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(readFile(real).substr(0, 4), "OFF\n");
}

}  // namespace
}  // namespace tessary::test
