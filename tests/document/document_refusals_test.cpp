// What the document refuses to do because the result would be lost or unreadable: mesh
// commands on a mesh without faces, vertex tools whose result leaves the float range, saving
// with no mesh; and the name an emptied document proposes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "document/tessary_doc.h"
#include "support/test_support.h"

namespace tessary::test {
namespace {

const char* kTetra = "OFF\n4 4 6\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n";
// Points only: the reader takes it, and it is regular and closed in the builder's sense.
const char* kPointCloud = "OFF\n3 0 0\n0 0 0\n1 0 0\n0 1 0\n";

std::vector<Vector3> positions(const Mesh& mesh) {
    std::vector<Vector3> out;
    for (VertexId v : mesh.vertices()) {
        out.push_back(mesh.position(v));
    }
    return out;
}

class Opened : public ::testing::Test {
protected:
    void open(const char* text) {
        writeFile(dir.file("mesh.off"), text);
        ASSERT_TRUE(doc.OnOpenDocument(dir.file("mesh.off"))) << doc.lastError();
    }
    ScratchDir dir;
    CTessaryDoc doc;
};

TEST_F(Opened, EveryMeshCommandRefusesAMeshWithoutFaces) {
    open(kPointCloud);
    ASSERT_TRUE(doc.m_bHasMesh);
    // (every scheme: subdivide_command_test)
    EXPECT_FALSE(doc.subdivide(SubdivisionScheme::DooSabin));
    EXPECT_EQ(doc.lastCommandRefusal(), Refusal::NoFaces);
    EXPECT_EQ(doc.decimateRefusal(), Refusal::NoFaces);
    EXPECT_EQ(doc.vertexToolRefusal(), Refusal::NoFaces);
    EXPECT_EQ(doc.tessellateRefusal(), Refusal::NoFaces);
    EXPECT_FALSE(doc.perturb(0.1));
    EXPECT_FALSE(doc.normalize());
    EXPECT_FALSE(doc.transform({2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0, 0, 0}));
    EXPECT_FALSE(doc.tessellate());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.mesh().vertexCount(), 3);
    EXPECT_STREQ(refusalText(Refusal::NoFaces), "The mesh has no faces.");
    // It can still be looked at and saved as it came.
    EXPECT_EQ(doc.saveRefusal(), Refusal::None);
    ASSERT_TRUE(doc.DoSave(dir.file("copy.off")));
    CTessaryDoc again;
    EXPECT_TRUE(again.OnOpenDocument(dir.file("copy.off"))) << again.lastError();
}

TEST_F(Opened, VertexToolsRefuseAResultBeyondTheFloatRange) {
    open(kTetra);
    const std::vector<Vector3> before = positions(doc.mesh());
    struct Case {
        const char* what;
        bool (*run)(CTessaryDoc&);
    };
    const Case cases[] = {
        {"perturb 1e308", [](CTessaryDoc& d) { return d.perturb(1e308); }},
        {"matrix entry 1e39",
         [](CTessaryDoc& d) {
             return d.transform({1e39, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
         }},
        {"translation 1e39",
         [](CTessaryDoc& d) {
             return d.transform({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1e39});
         }},
        {"0 times inf",
         [](CTessaryDoc& d) {
             return d.transform({std::numeric_limits<double>::infinity(), 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.run(doc)) << c.what;
        EXPECT_EQ(doc.lastCommandRefusal(), Refusal::CoordinateOutOfRange) << c.what;
        EXPECT_FALSE(doc.IsModified()) << c.what;
        EXPECT_EQ(positions(doc.mesh()), before) << c.what << ": the mesh must be left as it was";
        EXPECT_MESH_VALID(doc.mesh());
    }
    // The largest float itself still fits, and the file written reads back.
    const double fmax = std::numeric_limits<float>::max();
    ASSERT_TRUE(doc.transform({fmax, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}));
    EXPECT_EQ(doc.lastCommandRefusal(), Refusal::None);
    ASSERT_TRUE(doc.DoSave(dir.file("wide.off"))) << doc.lastError();
    CTessaryDoc again;
    EXPECT_TRUE(again.OnOpenDocument(dir.file("wide.off"))) << again.lastError();
}

TEST(DocumentSave, AnEmptyDocumentIsNotSaved) {
    ScratchDir dir;
    CTessaryDoc doc;
    doc.OnNewDocument();
    EXPECT_EQ(doc.saveRefusal(), Refusal::NoMesh);
    EXPECT_FALSE(doc.DoSave(dir.file("empty.off")));
    EXPECT_FALSE(doc.lastError().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("empty.off")));
    EXPECT_FALSE(doc.m_bCanRevert);
}

TEST_F(Opened, ANewDocumentForgetsTheOldFilesName) {
    open(kTetra);
    ASSERT_EQ(doc.m_strMeshName, "mesh");
    doc.OnNewDocument();
    EXPECT_EQ(doc.m_strMeshName, "None");
    EXPECT_TRUE(doc.m_strFilePath.empty());
}

}  // namespace
}  // namespace tessary::test
