// The document's Subdivision command: the enable rule (the menus test the same function),
// what a refused and a successful command leave behind, and every scheme on every real mesh
// that its preconditions accept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "document/tessary_doc.h"
#include "subdivision/subdivision_test_support.h"

namespace tessary::test {
namespace {

using S = SubdivisionScheme;
constexpr S kAllSchemes[] = {S::FourSplit, S::NineSplit,    S::PnSplit,  S::Loop,
                             S::Butterfly, S::CatmullClark, S::DooSabin, S::QuadSplit};

struct DocState {
    const char* name;
    bool hasMesh;
    bool regular;
    bool closed;
    MeshKind kind;
    // Expected refusal per scheme, in the order of kAllSchemes.
    Refusal expected[8];
};

constexpr Refusal N = Refusal::None;
constexpr Refusal NoMesh = Refusal::NoMesh;
constexpr Refusal Irr = Refusal::NotRegular;
constexpr Refusal Open = Refusal::NotClosed;
constexpr Refusal Tri = Refusal::NotTriangles;

// 4-Split, 9-Split, PN-Split, Loop, Butterfly, Catmull-Clark, Doo-Sabin, Quad-Split.
const DocState kStates[] = {
    {"no mesh",
     false,
     true,
     true,
     MeshKind::Triangles,
     {NoMesh, NoMesh, NoMesh, NoMesh, NoMesh, NoMesh, NoMesh, NoMesh}},
    {"not regular", true, false, true, MeshKind::Triangles, {Irr, Irr, Irr, Irr, Irr, Irr, Irr, Irr}},
    {"closed triangles", true, true, true, MeshKind::Triangles, {N, N, N, N, N, N, N, N}},
    {"open triangles", true, true, false, MeshKind::Triangles, {N, N, N, N, Open, N, Open, N}},
    {"closed quads", true, true, true, MeshKind::Quads, {Tri, Tri, Tri, Tri, Tri, N, N, N}},
    {"open quads", true, true, false, MeshKind::Quads, {Tri, Tri, Tri, Tri, Open, N, Open, N}},
    {"closed polygons", true, true, true, MeshKind::Polygons, {Tri, Tri, Tri, Tri, Tri, N, N, N}},
};

TEST(SubdivideCommand, EnableRules) {
    for (const DocState& state : kStates) {
        CTessaryDoc doc;
        if (state.hasMesh) {
            buildSingleTriangle(doc.mesh());  // the rule reads the flags, and that there are faces
        }
        doc.m_bHasMesh = state.hasMesh;
        doc.m_bRegular = state.regular;
        doc.m_bClosed = state.closed;
        doc.m_model.meshKind = state.kind;
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(doc.subdivideRefusal(kAllSchemes[i]), state.expected[i])
                << state.name << ", " << schemeName(kAllSchemes[i]);
        }
    }
}

bool openFile(CTessaryDoc& doc, const std::string& path) {
    return doc.OnOpenDocument(path);
}

TEST(SubdivideCommand, RefusedCommandChangesNothing) {
    CTessaryDoc doc;
    ASSERT_TRUE(openFile(doc, sharedMeshPath("holes.off"))) << doc.lastError();
    const int faces = doc.mesh().faceCount();
    ASSERT_EQ(doc.subdivideRefusal(S::Butterfly), Refusal::NotClosed);
    EXPECT_FALSE(doc.subdivide(S::Butterfly));
    EXPECT_FALSE(doc.subdivide(S::DooSabin));
    EXPECT_EQ(doc.mesh().faceCount(), faces);
    EXPECT_FALSE(doc.IsModified());
}

// After a quad scheme the triangle schemes are refused; after Doo-Sabin the mesh is of mixed
// sizes. Each successful step marks the document modified and the display list stale.
TEST(SubdivideCommand, MeshKindAfterEachScheme) {
    struct Case {
        S scheme;
        MeshKind after;
    };
    for (const Case c : {Case{S::FourSplit, MeshKind::Triangles}, Case{S::NineSplit, MeshKind::Triangles},
                         Case{S::PnSplit, MeshKind::Triangles}, Case{S::Loop, MeshKind::Triangles},
                         Case{S::Butterfly, MeshKind::Triangles}, Case{S::CatmullClark, MeshKind::Quads},
                         Case{S::DooSabin, MeshKind::Polygons}, Case{S::QuadSplit, MeshKind::Quads}}) {
        CTessaryDoc doc;
        ASSERT_TRUE(openFile(doc, sharedMeshPath("gv-icosa.off"))) << doc.lastError();
        ASSERT_FALSE(doc.IsModified());
        doc.m_model.listCurrent = true;
        ASSERT_TRUE(doc.subdivide(c.scheme)) << schemeName(c.scheme);
        EXPECT_MESH_VALID(doc.mesh());
        EXPECT_EQ(doc.m_model.meshKind, c.after) << schemeName(c.scheme);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_FALSE(doc.m_model.listCurrent);
        EXPECT_TRUE(doc.m_bClosed);
        EXPECT_TRUE(doc.m_bRegular);
        if (c.after != MeshKind::Triangles) {
            EXPECT_EQ(doc.subdivideRefusal(S::Loop), Refusal::NotTriangles);
        }
    }
}

// The derived geometry is up to date after a step: counts, bounds, normals.
TEST(SubdivideCommand, RefreshesDerivedGeometry) {
    CTessaryDoc doc;
    ASSERT_TRUE(openFile(doc, sharedMeshPath("gv-cube.off"))) << doc.lastError();
    ASSERT_TRUE(doc.subdivide(S::CatmullClark));
    const Mesh& mesh = doc.mesh();
    EXPECT_EQ(mesh.faceCount(), 24);
    EXPECT_EQ(mesh.vertexCount(), 26);
    Vector3 sum;
    for (VertexId v : mesh.vertices()) {
        sum += mesh.position(v);
        EXPECT_NEAR(mesh.normal(v).length(), 1.0, 1e-9);
        EXPECT_LE(mesh.position(v).x, mesh.boundsMax.x);
        EXPECT_GE(mesh.position(v).x, mesh.boundsMin.x);
    }
    EXPECT_POINT_NEAR(mesh.positionSum, sum, 1e-12);
    for (FaceId f : mesh.faces()) {
        EXPECT_NEAR(mesh.normal(f).length(), 1.0, 1e-9);
    }
}

// A mesh of vertices only counts as closed, and a step on it still marks the document.
// Doo-Sabin on a point cloud would keep no vertex at all, a file no reader takes back.
TEST(SubdivideCommand, AMeshWithoutFacesIsRefused) {
    ScratchDir dir;
    writeFile(dir.file("points.off"), "OFF\n2 0 0\n0 0 0\n1 1 1\n");
    CTessaryDoc doc;
    ASSERT_TRUE(openFile(doc, dir.file("points.off"))) << doc.lastError();
    for (S scheme : kAllSchemes) {
        EXPECT_EQ(doc.subdivideRefusal(scheme), Refusal::NoFaces) << schemeName(scheme);
        EXPECT_FALSE(doc.subdivide(scheme));
    }
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.mesh().vertexCount(), 2);
}

TEST(SubdivideCommand, IrregularMeshIsRefused) {
    ScratchDir dir;
    // Three triangles on one edge.
    writeFile(dir.file("fin.off"), "OFF\n5 3 0\n0 0 0\n1 0 0\n0 1 0\n0 -1 0\n0 0 1\n3 0 1 2\n3 1 0 3\n3 0 1 4\n");
    CTessaryDoc doc;
    ASSERT_TRUE(openFile(doc, dir.file("fin.off"))) << doc.lastError();
    ASSERT_FALSE(doc.m_bRegular);
    for (S scheme : kAllSchemes) {
        EXPECT_EQ(doc.subdivideRefusal(scheme), Refusal::NotRegular) << schemeName(scheme);
        EXPECT_FALSE(doc.subdivide(scheme));
    }
}

// Every scheme that the enable rule accepts, on every sample mesh that opens: a consistent
// mesh with the counts of the formulas. Each run starts from a freshly opened file.
TEST(SubdivideCommand, EveryAcceptedSchemeOnTheRealMeshes) {
    const std::filesystem::path folder = std::filesystem::path(sharedMeshPath(""));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".off") {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 20U);
    int runs = 0;
    for (const std::string& file : files) {
        CTessaryDoc probe;
        if (!openFile(probe, file)) {
            continue;  // files the reader refuses are its own tests' business
        }
        for (S scheme : kAllSchemes) {
            if (probe.subdivideRefusal(scheme) != Refusal::None) {
                continue;
            }
            SCOPED_TRACE(file + ", " + std::string(schemeName(scheme)));
            CTessaryDoc doc;
            ASSERT_TRUE(openFile(doc, file));
            const MeshCounts before = countMesh(doc.mesh());
            ASSERT_TRUE(doc.subdivide(scheme));
            ASSERT_MESH_VALID(doc.mesh());
            const MeshCounts after = countMesh(doc.mesh());
            const MeshCounts want = expectedCounts(scheme, before);
            EXPECT_EQ(after.vertices, want.vertices);
            EXPECT_EQ(after.faces, want.faces);
            EXPECT_EQ(after.edges, want.edges);
            EXPECT_EQ(doc.mesh().vertexCount(), after.vertices);
            ++runs;
        }
    }
    EXPECT_GT(runs, 60);
}

}  // namespace
}  // namespace tessary::test
