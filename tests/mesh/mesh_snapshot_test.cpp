// The mesh's packed undo state and its exact copy: unpacking and copying give the
// same records, links, positions, normals (bit for bit), bounds and position sum, and the
// packed state leaves out only what it has checked it can compute again.
#include "mesh/mesh_snapshot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mesh/mesh_copy.h"
#include "support/mesh_signature.h"
#include "support/test_support.h"

namespace tessary {
namespace {

std::vector<unsigned char> bitsOf(const Vector3& v) {
    std::vector<unsigned char> out(sizeof v);
    std::memcpy(out.data(), &v, sizeof v);
    return out;
}

// Everything that shows in a result or a saved file, bit for bit.
std::vector<std::vector<unsigned char>> stateOf(const Mesh& mesh) {
    std::vector<std::vector<unsigned char>> out;
    for (VertexId v : mesh.vertices()) {
        out.push_back(bitsOf(mesh.position(v)));
        out.push_back(bitsOf(mesh.normal(v)));
    }
    for (FaceId f : mesh.faces()) {
        out.push_back(bitsOf(mesh.normal(f)));
    }
    out.push_back(bitsOf(mesh.boundsMin));
    out.push_back(bitsOf(mesh.boundsMax));
    out.push_back(bitsOf(mesh.positionSum));
    return out;
}

void expectSameMesh(const Mesh& actual, const Mesh& expected, const std::string& what) {
    EXPECT_EQ(actual.vertexCount(), expected.vertexCount()) << what;
    EXPECT_EQ(actual.faceCount(), expected.faceCount()) << what;
    EXPECT_EQ(test::linkSignature(actual), test::linkSignature(expected)) << what;
    EXPECT_TRUE(stateOf(actual) == stateOf(expected)) << what << ": positions, normals or bounds differ";
}

struct Sample {
    const char* name;
    MeshFlags (*build)(Mesh&);
};

MeshFlags grid(Mesh& mesh) {
    return test::buildFlatGrid(mesh, 12);
}
MeshFlags bowTie(Mesh& mesh) {
    return test::buildMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, {{0, 1, 2}, {0, 3, 4}});
}

// Large enough for the packing passes to split among the cores, with normals of many
// directions; the wing is a triangle that meets the grid at one corner only, so that corner
// has two fans (bad boundary) and its normal must be summed as the faces come.
void bumpyGrid(int n, bool wing, std::vector<Vector3>& positions, std::vector<std::vector<int>>& faces) {
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            positions.emplace_back(i, j, 0.1 * ((7 * i + 3 * j) % 5));
        }
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const int a = i * (n + 1) + j;
            faces.push_back({a, a + n + 1, a + 1});
            faces.push_back({a + 1, a + n + 1, a + n + 2});
        }
    }
    if (wing) {
        positions.emplace_back(-1.0, -0.5, 0.0);
        positions.emplace_back(-0.5, -1.0, 0.3);
        const int last = static_cast<int>(positions.size());
        faces.push_back({0, last - 2, last - 1});
    }
}
MeshFlags largeGrid(Mesh& mesh) {
    std::vector<Vector3> positions;
    std::vector<std::vector<int>> faces;
    bumpyGrid(160, false, positions, faces);
    return test::buildMesh(mesh, positions, faces);
}
MeshFlags largeGridWithAWing(Mesh& mesh) {
    std::vector<Vector3> positions;
    std::vector<std::vector<int>> faces;
    bumpyGrid(160, true, positions, faces);
    return test::buildMesh(mesh, positions, faces);
}

const Sample kSamples[] = {
    {"tetrahedron", test::buildTetrahedron},
    {"cube of quads", test::buildUnitCube},
    {"grid with a boundary", grid},
    {"bow tie (bad boundary)", bowTie},
    {"large bumpy grid", largeGrid},
    {"large bumpy grid with a wing at a corner (bad boundary)", largeGridWithAWing},
};

// The sample fresh from the builder, its normals still zero: built again from its own
// positions and face loops, in creation order.
Mesh compactOf(const Sample& sample, MeshFlags& flags) {
    Mesh built;
    sample.build(built);
    std::vector<Vector3> positions;
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(built.vertexCount()); ++i) {
        positions.push_back(built.position(VertexId(i)));
    }
    std::vector<std::vector<int>> faces;
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(built.faceCount()); ++j) {
        std::vector<int>& corners = faces.emplace_back();
        for (HalfEdgeId h : built.faceLoop(FaceId(j))) {
            corners.push_back(static_cast<int>(built.origin(h).index()));
        }
    }
    Mesh rebuilt;
    flags = test::buildMeshRecords(rebuilt, positions, faces);
    return rebuilt;
}

// Fresh from the builder (normals zero), with its geometry, and with normals that no
// longer follow from the positions: each comes back exactly, through the packed state and
// through the copy.
TEST(MeshSnapshot, UnpackAndCopyGiveTheSameMeshInEveryState) {
    for (const Sample& sample : kSamples) {
        MeshFlags flags{};
        Mesh mesh = compactOf(sample, flags);
        const bool manifold = !hasFlag(flags, MeshFlags::BadBoundary);
        struct State {
            const char* name;
            std::function<void(Mesh&)> make;
            PackedMesh::Normals faceNormals;
            PackedMesh::Normals vertexNormals;
        };
        const State states[] = {
            {"fresh", [](Mesh&) {}, PackedMesh::Normals::Zero, PackedMesh::Normals::Zero},
            {"with geometry", [&](Mesh& m) { m.updateGeometry(manifold); }, PackedMesh::Normals::Computed,
             PackedMesh::Normals::Computed},
            {"moved after its normals",
             [&](Mesh& m) {
                 m.updateGeometry(manifold);
                 m.position(VertexId(0)) = Vector3(0.25, -3.5, 7.0);
             },
             PackedMesh::Normals::Stored, PackedMesh::Normals::Computed},
        };
        for (const State& state : states) {
            const std::string what = std::string(sample.name) + ", " + state.name;
            Mesh original = mesh;
            state.make(original);
            const PackedMesh packed = packMesh(original);
            EXPECT_EQ(packed.faceNormalState, state.faceNormals) << what;
            EXPECT_EQ(packed.vertexNormalState, state.vertexNormals) << what;
            EXPECT_FALSE(packed.halfEdgeFaces) << what << ": the faces follow from the loops";

            MeshFlags ignored{};
            Mesh unpacked = compactOf(kSamples[0], ignored);  // some other mesh first
            unpacked.updateGeometry(true);
            unpackMesh(packed, unpacked);
            expectSameMesh(unpacked, original, what + " unpacked");
            if (manifold) {
                EXPECT_EQ(checkMeshInvariants(unpacked), "") << what;
            }

            Mesh copy;
            copyMesh(original, copy);
            expectSameMesh(copy, original, what + " copied");
        }
    }
}

// A mesh with removed records packs as its compacted self.
TEST(MeshSnapshot, RemovedRecordsPackAsCompacted) {
    MeshFlags flags{};
    Mesh mesh = compactOf(kSamples[2], flags);
    mesh.updateGeometry(true);
    // An isolated vertex is added and removed again: no link names it.
    mesh.removeVertex(mesh.addVertex(Vector3(9, 9, 9)));
    Mesh compacted = mesh;
    compacted.compact();
    Mesh unpacked;
    unpackMesh(packMesh(mesh), unpacked);
    expectSameMesh(unpacked, compacted, "grid less an added vertex");
}

// The packed state of a closed triangle mesh with its geometry is about half the live
// arrays; with normals that must be stored it grows by exactly them.
TEST(MeshSnapshot, PackedStateLeavesOutWhatFollows) {
    Mesh mesh;
    test::buildFlatGrid(mesh, 40);
    const PackedMesh derived = packMesh(mesh);
    EXPECT_LT(derived.byteSize(), mesh.memoryBytes() * 6 / 10);
    mesh.position(VertexId(3)).z += 0.5;
    const PackedMesh stored = packMesh(mesh);
    EXPECT_EQ(stored.byteSize() - derived.byteSize(), static_cast<std::uint64_t>(mesh.faceCount()) * sizeof(Vector3));
}

}  // namespace
}  // namespace tessary
