// The mesh's invariant checker: sound meshes pass at both levels, and each broken
// mesh is named by the violation it carries, at the level that looks for it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/mesh_validation.h"
#include "support/test_support.h"

namespace tessary {
namespace {

// Runs checkMeshInvariants over sound and deliberately damaged meshes and compares the text it
// returns, where an empty string means no violation. Calls without a second argument use the
// fuller check, while MeshCheck::Structural tolerates some defects, so most meshes are judged
// twice. The first tests cover sound meshes, a vertex outside every face, and removal with
// compacting. The last one walks a table: each row picks a fixture, build() fills a fresh mesh
// from it, the row's edit damages one link or record, and both verdicts must match the row's texts
// exactly.
TEST(MeshValidation, SoundMeshesPassAtBothLevels) {
    Mesh tetrahedron, cube, triangle, grid;
    test::buildTetrahedron(tetrahedron);
    test::buildUnitCube(cube);
    test::buildSingleTriangle(triangle);
    test::buildFlatGrid(grid, 3);
    // Pointers let the loop visit the four meshes in place; a braced list of Mesh values would
    // copy them.
    for (const Mesh* mesh : {&tetrahedron, &cube, &triangle, &grid}) {
        EXPECT_EQ(checkMeshInvariants(*mesh), "");
        EXPECT_EQ(checkMeshInvariants(*mesh, MeshCheck::Structural), "");
    }
    // A mesh with no records at all has nothing to violate.
    EXPECT_EQ(checkMeshInvariants(Mesh()), "");
}

// A vertex no face uses has no half-edge and is sound; one that lost its anchor is not.
TEST(MeshValidation, AnUnusedVertexNeedsNoHalfEdge) {
    Mesh mesh;
    // Vertex 3 at (5, 5, 5) is missing from the only face, so no half-edge starts there and its
    // empty link is legitimate. The table's "used vertex without a half-edge" row is the opposite
    // case.
    test::buildMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2}});
    EXPECT_EQ(checkMeshInvariants(mesh), "");
}

// Removing a whole tetrahedron with its records and compacting leaves a sound mesh; the
// checker sees the marked records as gone before compact() too.
TEST(MeshValidation, RemovedRecordsNobodyNamesAreSoundBeforeAndAfterCompacting) {
    Mesh mesh;
    // The two tetrahedra share no vertex: faces 0 to 3 use vertices 0 to 3, faces 4 to 7 use
    // vertices 4 to 7. The first can therefore go without leaving a link from the second to a
    // removed record.
    test::buildMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, 0, 0}, {4, 0, 0}, {3, 1, 0}, {3, 0, 1}},
                    {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}, {4, 6, 5}, {4, 5, 7}, {5, 6, 7}, {4, 7, 6}});
    for (std::uint32_t i = 0; i < 4; ++i) {
        mesh.removeVertex(VertexId(i));
        mesh.removeFace(FaceId(i));
    }
    // Removing a face does not remove its half-edges, so they are marked separately: 4 faces of 3
    // corners give half-edges 0 to 11.
    for (std::uint32_t i = 0; i < 12; ++i) {
        mesh.removeHalfEdge(HalfEdgeId(i));
    }
    EXPECT_EQ(checkMeshInvariants(mesh), "");
    mesh.compact();
    EXPECT_EQ(mesh.faceCount(), 4);
    EXPECT_EQ(checkMeshInvariants(mesh), "");
}

// The first two pass both levels until a row damages them. The last two already fail the fuller
// check as built and pass only the structural one.
enum class Fixture { Tetrahedron, SingleTriangle, Bowtie, RepeatedCorner };

// Expects an empty mesh. The flags the builders return are dropped here; the caller's structural
// check is what confirms the fixture is usable.
void build(Fixture fixture, Mesh& mesh) {
    switch (fixture) {
        case Fixture::Tetrahedron:
            test::buildTetrahedron(mesh);
            break;
        case Fixture::SingleTriangle:  // face 0->1->2 (half-edges 0..2), boundary 3..5
            test::buildSingleTriangle(mesh);
            break;
        case Fixture::Bowtie:  // two triangles that share vertex 0 and nothing else
            // Each triangle gives vertex 0 one face half-edge and one boundary half-edge leaving
            // it, 4 in all, but turning around the vertex stays within one triangle's fan and
            // meets 2.
            test::buildMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}}, {{0, 1, 2}, {0, 3, 4}});
            break;
        case Fixture::RepeatedCorner:  // a face naming vertex 1 twice in a row
            // The consecutive corners 1, 1 produce an edge from vertex 1 to itself.
            test::buildMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 1, 2, 3}});
            break;
    }
}

struct BrokenCase {
    const char* name;
    Fixture fixture;
    // Applied after the fixture is built; it does nothing in rows where the fixture itself is the
    // violation.
    std::function<void(Mesh&)> breakIt;
    std::string consistent;  // the verdict of each level ("" = sound)
    // In the table this is either the same text as the fuller verdict or empty, when the
    // structural level lets the defect pass.
    std::string structural;
};

// A default-constructed handle names no half-edge, unlike HalfEdgeId(0), which is a real record.
// Storing it clears a link.
const HalfEdgeId kNoHalfEdge;

const std::vector<BrokenCase>& brokenCases() {
    // Built once, on the first call. One edit can break several rules, so a row also fixes which
    // violation is reported: giving half-edge 0 of the single triangle the outside face also
    // leaves its next, half-edge 1, in a different face, yet the message about both sides is
    // expected. Reordering the checker's tests can therefore change these verdicts.
    static const std::vector<BrokenCase> cases = {
        {"twin of a twin is another half-edge", Fixture::Tetrahedron,
         [](Mesh& m) { m.linkTwins(HalfEdgeId(0), HalfEdgeId(4)); }, "twins are not paired both ways",
         "twins are not paired both ways"},
        {"half-edge its own twin", Fixture::Tetrahedron, [](Mesh& m) { m.linkTwins(HalfEdgeId(5), HalfEdgeId(5)); },
         "twins are not paired both ways", "twins are not paired both ways"},
        {"twin removed", Fixture::Tetrahedron, [](Mesh& m) { m.removeHalfEdge(HalfEdgeId(1)); },
         "a half-edge has no twin in the mesh", "a half-edge has no twin in the mesh"},
        {"face half-edge without next", Fixture::Tetrahedron, [](Mesh& m) { m.setNext(HalfEdgeId(0), kNoHalfEdge); },
         "a half-edge has no next", "a half-edge has no next"},
        // Broken input may leave a boundary without next links: only the full check minds.
        {"boundary half-edge without next", Fixture::SingleTriangle,
         [](Mesh& m) { m.setNext(HalfEdgeId(4), kNoHalfEdge); }, "a half-edge has no next", ""},
        {"next beyond the arrays", Fixture::Tetrahedron, [](Mesh& m) { m.setNext(HalfEdgeId(0), HalfEdgeId(999)); },
         "a next link leaves the mesh", "a next link leaves the mesh"},
        {"next starts elsewhere", Fixture::SingleTriangle, [](Mesh& m) { m.setNext(HalfEdgeId(0), HalfEdgeId(0)); },
         "a next half-edge does not start where its predecessor ends",
         "a next half-edge does not start where its predecessor ends"},
        {"next in another face", Fixture::SingleTriangle,
         [](Mesh& m) { m.setNext(HalfEdgeId(0), m.twin(HalfEdgeId(0))); }, "a next half-edge lies in another face",
         "a next half-edge lies in another face"},
        {"outside face on both sides", Fixture::SingleTriangle,
         [](Mesh& m) { m.setFace(HalfEdgeId(0), Mesh::kOutside); }, "an edge has the outside face on both sides",
         "an edge has the outside face on both sides"},
        {"origin none", Fixture::Tetrahedron, [](Mesh& m) { m.setOrigin(HalfEdgeId(2), VertexId()); },
         "a half-edge starts at a vertex outside the vertex list",
         "a half-edge starts at a vertex outside the vertex list"},
        {"origin removed", Fixture::Tetrahedron, [](Mesh& m) { m.removeVertex(VertexId(3)); },
         "a half-edge starts at a vertex outside the vertex list",
         "a half-edge starts at a vertex outside the vertex list"},
        {"face removed", Fixture::Tetrahedron, [](Mesh& m) { m.removeFace(FaceId(2)); },
         "a half-edge names a face outside the face list", "a half-edge names a face outside the face list"},
        // compact() turns a link to a removed record into none: still caught.
        {"face removed and compacted", Fixture::Tetrahedron,
         [](Mesh& m) {
             // The three half-edges of face 2 still name it. Compacting moves face 3 into index 2,
             // so links left unchanged would name a valid but wrong face.
             m.removeFace(FaceId(2));
             m.compact();
         },
         "a half-edge names a face outside the face list", "a half-edge names a face outside the face list"},
        {"vertex removed and compacted", Fixture::Tetrahedron,
         [](Mesh& m) {
             // Compacting moves the old vertex 1 into index 0, so half-edges that started at the
             // removed vertex must end up with no origin, not with index 0.
             m.removeVertex(VertexId(0));
             m.compact();
         },
         "a half-edge starts at a vertex outside the vertex list",
         "a half-edge starts at a vertex outside the vertex list"},
        {"face anchored on another face's half-edge", Fixture::Tetrahedron,
         [](Mesh& m) { m.setHalfEdge(FaceId(0), HalfEdgeId(3)); }, "a face's half-edge does not belong to it",
         "a face's half-edge does not belong to it"},
        {"face anchored on a removed half-edge", Fixture::SingleTriangle,
         [](Mesh& m) { m.setHalfEdge(FaceId(0), HalfEdgeId(7)); }, "a face's half-edge does not belong to it",
         "a face's half-edge does not belong to it"},
        {"vertex anchored on a half-edge leaving another vertex", Fixture::Tetrahedron,
         [](Mesh& m) { m.setHalfEdge(VertexId(0), m.twin(m.halfEdge(VertexId(0)))); },
         "a vertex's half-edge does not start at it", "a vertex's half-edge does not start at it"},
        {"used vertex without a half-edge", Fixture::Tetrahedron,
         [](Mesh& m) { m.setHalfEdge(VertexId(1), kNoHalfEdge); },
         "a vertex used by half-edges has no half-edge of its own",
         "a vertex used by half-edges has no half-edge of its own"},
        // The shared corner's orbit covers one fan of two: a structural mesh, not a consistent one.
        {"two fans at one vertex", Fixture::Bowtie, [](Mesh&) {}, "a vertex orbit covers 2 of its 4 half-edges", ""},
        {"edge from a vertex to itself", Fixture::RepeatedCorner, [](Mesh&) {}, "an edge joins a vertex to itself", ""},
    };
    return cases;
}

TEST(MeshValidation, EachBrokenMeshIsNamedByItsViolation) {
    for (const BrokenCase& c : brokenCases()) {
        Mesh mesh;
        build(c.fixture, mesh);
        // Only the structural level can be required here, since Bowtie and RepeatedCorner fail the
        // fuller one before any edit. A failure ends the whole test, whereas the two expectations
        // below let later rows run.
        ASSERT_EQ(checkMeshInvariants(mesh, MeshCheck::Structural), "") << c.name << ": fixture already broken";
        c.breakIt(mesh);
        EXPECT_EQ(checkMeshInvariants(mesh), c.consistent) << c.name;
        EXPECT_EQ(checkMeshInvariants(mesh, MeshCheck::Structural), c.structural) << c.name;
    }
}

}  // namespace
}  // namespace tessary
