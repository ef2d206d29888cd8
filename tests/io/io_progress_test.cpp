// Progress and cancel in the mesh's reader and writers: the bar moves forward to
// the end, and a cancel at any point leaves the mesh, or the old file, as it was, with no
// temporary file left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "io/mesh_file_read.h"
#include "io/mesh_reader.h"
#include "io/mesh_writers.h"
#include "io/off_reader.h"
#include "io/off_writer.h"
#include "io/three_mf_writer.h"
#include "mesh/mesh_builder.h"
#include "support/mesh_signature.h"
#include "support/recorded_progress.h"
#include "support/test_support.h"

namespace tessary {
namespace {

std::string gridOff(int n) {
    Mesh mesh;
    test::buildFlatGrid(mesh, n);
    test::ScratchDir dir;
    const std::string path = dir.file("grid.off");
    EXPECT_TRUE(writeOff(path, mesh, false));
    return test::readFile(path);
}

Mesh tetrahedron() {
    Mesh built;
    test::buildTetrahedron(built);
    return built;
}

TEST(IoProgress, ReadingMovesTheBarForwardToTheEnd) {
    const std::string text = gridOff(150);
    test::RecordedProgress progress(2.0);
    Mesh mesh;
    MeshFlags flags{};
    OffFormat format = OffPlain;
    ASSERT_TRUE(readOffData(text.data(), text.size(), mesh, flags, format, nullptr, progress));
    ASSERT_GE(progress.reports.size(), 5U);  // the parse and each phase of the build
    for (std::size_t i = 1; i < progress.reports.size(); ++i) {
        EXPECT_LT(progress.reports[i - 1], progress.reports[i]);
    }
    EXPECT_DOUBLE_EQ(progress.reports.back(), 1.0);
}

// A cancel in the parse (the parallel one and the sequential one) or in the build.
TEST(IoProgress, CancelledReadLeavesTheMeshAsItWas) {
    const std::string lines = gridOff(150);
    std::string acrossLines = lines;
    acrossLines.replace(acrossLines.find('\n', 20), 1, " ");  // two records on one line: the sequential parse
    for (const std::string* text : {&lines, static_cast<const std::string*>(&acrossLines)}) {
        for (double at : {0.0, 0.2, 0.55, 0.8, 0.99}) {
            SCOPED_TRACE(std::to_string(at) + (text == &lines ? " parallel" : " sequential"));
            Mesh mesh = tetrahedron();
            const std::vector<long> before = test::linkSignature(mesh);
            test::RecordedProgress progress(at);
            MeshFlags flags{};
            OffFormat format = OffPlain;
            EXPECT_THROW(readOffData(text->data(), text->size(), mesh, flags, format, nullptr, progress),
                         OperationCancelled);
            EXPECT_EQ(test::linkSignature(mesh), before);
        }
    }
}

// A long run of blanks, or one long comment, is no reason to wait: the cancel asked for just
// before the run stops the read inside it. (Were the run not a check point, the read would go
// on to what follows it, a word or the end of the file, and refuse the file instead.)
TEST(IoProgress, CancelIsHeardInsideALongRunOfBlanksOrComment) {
    std::string vertices;
    for (int i = 0; i < 60000; ++i) {
        vertices += "0 0 0\n";
    }
    const std::size_t runBytes = std::size_t{24} << 20;
    struct Case {
        const char* name;
        std::string run;
        const char* refusal;  // when the read goes through the run
    };
    const Case cases[] = {
        {"blanks", std::string(runBytes, ' ') + "\nword 0 0\n", "\"word\""},
        {"comment", "#" + std::string(runBytes, 'c'), "ends in the middle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A comment first: the relaxed grammar, which reads blanks and comments alike.
        const std::string head = "# run\nOFF\n60003 1 0\n" + vertices;
        const std::string text = head + c.run;
        const double runStart = kParseShare * static_cast<double>(head.size()) / static_cast<double>(text.size());
        test::RecordedProgress dry;
        Mesh mesh = tetrahedron();
        MeshFlags flags{};
        OffFormat format = OffPlain;
        MeshReadError error;
        EXPECT_FALSE(readOffData(text.data(), text.size(), mesh, flags, format, &error, dry));
        EXPECT_NE(error.message.find(c.refusal), std::string::npos) << error.message;
        // The last report before the run asks for the cancel; the next check point is in the run.
        double cancelAt = -1;
        for (const double r : dry.reports) {
            if (r > 0 && r <= runStart) {
                cancelAt = r;
            }
        }
        ASSERT_GT(cancelAt, 0) << "no report before the run";
        test::RecordedProgress progress(cancelAt);
        EXPECT_THROW(readOffData(text.data(), text.size(), mesh, flags, format, nullptr, progress), OperationCancelled);
        EXPECT_EQ(mesh.vertexCount(), 4);
    }
}

// Every writer, cancelled before it starts and part-way: the old file stays and nothing
// else is left in its folder.
TEST(IoProgress, CancelledWriteKeepsTheOldFile) {
    const std::string text = gridOff(150);
    Mesh mesh;
    MeshFlags flags{};
    OffFormat format = OffPlain;
    ASSERT_TRUE(readOffData(text.data(), text.size(), mesh, flags, format));
    mesh.updateGeometry(true);
    using Write = std::function<bool(const std::string&, Progress&)>;
    const std::pair<const char*, Write> writers[] = {
        {"OFF", [&](const std::string& p, Progress& g) { return writeOff(p, mesh, true, nullptr, g); }},
        {"STL", [&](const std::string& p, Progress& g) { return writeStlBinary(p, mesh, nullptr, g); }},
        {"STL ASCII", [&](const std::string& p, Progress& g) { return writeStlAscii(p, mesh, "s", nullptr, g); }},
        {"PLY", [&](const std::string& p, Progress& g) { return writePly(p, mesh, nullptr, g); }},
        {"OBJ", [&](const std::string& p, Progress& g) { return writeObj(p, mesh, nullptr, g); }},
        {"points", [&](const std::string& p, Progress& g) { return writePointCloud(p, mesh, nullptr, g); }},
        {"3MF", [&](const std::string& p, Progress& g) { return writeThreeMf(p, mesh, "grid", nullptr, g); }},
    };
    for (const auto& [name, write] : writers) {
        for (double at : {0.0, 0.3, 0.7}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(at));
            test::ScratchDir dir;
            const std::string path = dir.file("kept.mesh");
            test::writeFile(path, "the old file");
            test::RecordedProgress progress(at);
            EXPECT_THROW(write(path, progress), OperationCancelled);
            EXPECT_EQ(test::readFile(path), "the old file");
            int files = 0;
            for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
                (void)entry;
                ++files;
            }
            EXPECT_EQ(files, 1);
        }
        test::ScratchDir dir;
        test::RecordedProgress never(2.0);
        EXPECT_TRUE(write(dir.file("whole.mesh"), never));
        ASSERT_FALSE(never.reports.empty());
        EXPECT_DOUBLE_EQ(never.reports.back(), 1.0);
    }
}

}  // namespace
}  // namespace tessary
