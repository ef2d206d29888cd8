// Each scheme of the compact subdivider against the pointer subdivider on every sample mesh
// the scheme may run on: the same records and links, the same saved OFF and NOFF bytes, and
// a compact result that passes the invariant checker. Small meshes take a second step, whose
// input is a subdivided mesh rather than a freshly built one.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "io/mesh_reader.h"
#include "mesh/mesh_builder.h"
#include "subdivision/compact_subdivider.h"
#include "subdivision/subdivider.h"
#include "support/kernel_comparison.h"
#include "support/saved_off_bytes.h"
#include "support/test_support.h"

namespace tessary {
namespace {

// What the document asks of a mesh before it offers the scheme.
bool mayRun(SubdivisionScheme scheme, MeshFlags flags) {
    if (hasFlag(flags, MeshFlags::BadBoundary)) {
        return false;
    }
    const bool triangles = !hasFlag(flags, MeshFlags::HasPolygons) && !hasFlag(flags, MeshFlags::HasQuads);
    const bool closed = hasFlag(flags, MeshFlags::Closed);
    switch (scheme) {
        case SubdivisionScheme::FourSplit:
        case SubdivisionScheme::NineSplit:
        case SubdivisionScheme::PnSplit:
        case SubdivisionScheme::Loop:
            return triangles;
        case SubdivisionScheme::Butterfly:
            return triangles && closed;
        case SubdivisionScheme::DooSabin:
            return closed;
        default:
            return true;
    }
}

void expectSameResult(Mesh& reference, const CompactMesh& mesh) {
    EXPECT_EQ(checkMeshInvariants(mesh), "");
    EXPECT_EQ(test::linkSignature(mesh), test::linkSignature(reference));
    EXPECT_EQ(mesh.positionSum, reference.positionSum);
    EXPECT_EQ(mesh.boundsMin, reference.boundsMin);
    EXPECT_EQ(mesh.boundsMax, reference.boundsMax);
    test::expectSameSavedOff(reference, mesh);
}

class CompactSubdividerReference : public testing::TestWithParam<SubdivisionScheme> {};

TEST_P(CompactSubdividerReference, EverySampleMeshGivesThePointerKernelsBytes) {
    const SubdivisionScheme scheme = GetParam();
    ASSERT_TRUE(CompactSubdivider::supports(scheme));
    int meshes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TESSARY_TEST_DATA_DIR) + "/meshes")) {
        if (entry.path().extension() != ".off") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        Mesh reference;
        MeshFlags flags;
        MeshFileKind kind;
        if (!readMeshFile(entry.path().string(), reference, flags, kind) || !mayRun(scheme, flags)) {
            continue;
        }
        ++meshes;
        CompactMesh mesh;
        test::buildCompact(test::builderInputOf(reference), mesh);
        // As the document holds a mesh it opened: PN-Split reads the vertex normals.
        reference.updateGeometry();
        mesh.updateGeometry(true);
        const int steps = reference.faceCount() <= 2000 ? 2 : 1;
        for (int step = 1; step <= steps; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            Subdivider subdivider;
            ASSERT_TRUE(subdivider.subdivide(&reference, static_cast<int>(scheme)));
            ASSERT_TRUE(CompactSubdivider().subdivide(mesh, scheme));
            expectSameResult(reference, mesh);
        }
    }
    EXPECT_GE(meshes, 5);
}

INSTANTIATE_TEST_SUITE_P(Schemes, CompactSubdividerReference,
                         testing::Values(SubdivisionScheme::FourSplit, SubdivisionScheme::NineSplit,
                                         SubdivisionScheme::PnSplit, SubdivisionScheme::Loop,
                                         SubdivisionScheme::Butterfly, SubdivisionScheme::CatmullClark,
                                         SubdivisionScheme::QuadSplit, SubdivisionScheme::DooSabin),
                         [](const testing::TestParamInfo<SubdivisionScheme>& p) {
                             std::string name(schemeName(p.param));
                             std::erase(name, '-');
                             return name;
                         });

// A grid large enough that every rule pass is split across threads.
TEST(CompactSubdivider, LargeMeshGivesThePointerKernelsBytes) {
    for (SubdivisionScheme scheme : {SubdivisionScheme::Loop, SubdivisionScheme::CatmullClark, SubdivisionScheme::PnSplit}) {
        SCOPED_TRACE(std::string(schemeName(scheme)));
        Mesh grid;
        test::buildFlatGrid(grid, 200);  // 80,000 faces
        const test::BuilderInput input = test::builderInputOf(grid);
        Mesh reference;
        MeshFlags flags;
        ASSERT_TRUE(buildMeshFromPolygons(static_cast<int>(input.coords.size() / 3), input.coords.data(),
                                          static_cast<int>(input.counts.size()), input.counts.data(),
                                          input.indices.data(), OffPlain, reference, flags));
        CompactMesh mesh;
        test::buildCompact(input, mesh);
        reference.updateGeometry();
        mesh.updateGeometry(true);
        Subdivider subdivider;
        ASSERT_TRUE(subdivider.subdivide(&reference, static_cast<int>(scheme)));
        ASSERT_TRUE(CompactSubdivider().subdivide(mesh, scheme));
        expectSameResult(reference, mesh);
    }
}

// Both kernels on one mesh given as faces over positions, from the same builder input.
struct KernelPair {
    Mesh reference;
    CompactMesh mesh;
    MeshFlags flags = MeshFlags::None;
};

void buildBoth(KernelPair& pair, const std::vector<Vector3>& positions, const std::vector<std::vector<int>>& faces) {
    pair.flags = test::buildMesh(pair.reference, positions, faces);
    test::buildCompact(test::builderInputOf(pair.reference), pair.mesh);
    pair.reference.updateGeometry();
    pair.mesh.updateGeometry(true);
}

// Two faces of 100,000 corners back to back: corner points by the rule for large faces.
TEST(CompactSubdivider, DooSabinOnTwoFacesOfManyCornersGivesThePointerKernelsBytes) {
    constexpr int kCorners = 100000;
    std::vector<Vector3> ring;
    std::vector<std::vector<int>> faces(2);
    for (int i = 0; i < kCorners; ++i) {
        const double a = 6.283185307179586 * i / kCorners;
        ring.emplace_back(std::cos(a), std::sin(a), 0.1 * std::sin(7.0 * a));
        faces[0].push_back(i);
        faces[1].push_back(kCorners - 1 - i);
    }
    KernelPair pair;
    buildBoth(pair, ring, faces);
    Subdivider subdivider;
    ASSERT_TRUE(subdivider.subdivide(&pair.reference, static_cast<int>(SubdivisionScheme::DooSabin)));
    ASSERT_TRUE(CompactSubdivider().subdivide(pair.mesh, SubdivisionScheme::DooSabin));
    EXPECT_EQ(pair.mesh.faceCount(), 2 + kCorners + kCorners);
    expectSameResult(pair.reference, pair.mesh);
}

// Allocations made while one lives are not reported as leaks.
struct LeaksAllowed {
#if defined(__SANITIZE_ADDRESS__)
    LeaksAllowed() { __lsan_disable(); }
    ~LeaksAllowed() { __lsan_enable(); }
#endif
};

// Closes the slit of the fixture below by hand, the same way in both kernels: the two
// half-edges along the slit become each other's twins and the boundary between them goes.
void closeSlit(Mesh& mesh, const Vector3& a, const Vector3& b) {
    HalfEdge* there = nullptr;
    HalfEdge* back = nullptr;
    for (HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) {
        if (!mesh.isOutside(h->face)) {
            there = h->origin->position == a && h->next->origin->position == b ? h : there;
            back = h->origin->position == b && h->next->origin->position == a ? h : back;
        }
    }
    ASSERT_TRUE(there != nullptr && back != nullptr);
    for (HalfEdge* boundary : {there->twin, back->twin}) {
        if (boundary->origin->halfEdge == boundary) {
            boundary->origin->halfEdge = boundary == there->twin ? back : there;
        }
        mesh.removeHalfEdge(boundary);
        delete boundary;
    }
    there->twin = back;
    back->twin = there;
}

void closeSlit(CompactMesh& mesh, const Vector3& a, const Vector3& b) {
    HalfEdgeId there;
    HalfEdgeId back;
    for (HalfEdgeId h : mesh.halfEdges()) {
        if (!CompactMesh::isOutside(mesh.face(h))) {
            const Vector3& from = mesh.position(mesh.origin(h));
            const Vector3& to = mesh.position(mesh.origin(mesh.next(h)));
            there = from == a && to == b ? h : there;
            back = from == b && to == a ? h : back;
        }
    }
    ASSERT_TRUE(there.valid() && back.valid());
    for (HalfEdgeId boundary : {mesh.twin(there), mesh.twin(back)}) {
        if (mesh.halfEdge(mesh.origin(boundary)) == boundary) {
            mesh.setHalfEdge(mesh.origin(boundary), boundary == mesh.twin(there) ? back : there);
        }
        mesh.removeHalfEdge(boundary);
    }
    mesh.linkTwins(there, back);
    mesh.compact();
}

// A face with a slit (1 -> 4 -> 1) holds both half-edges of the slit's edge, so that edge's
// second face is its first. The builder never pairs a face with itself, but an edited mesh
// may have one; whatever the pointer kernel makes of it, the compact one makes the same.
TEST(CompactSubdivider, AFaceHoldingBothHalvesOfAnEdgeIsRebuiltAsThePointerKernelDoesIt) {
    const std::vector<Vector3> positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0}};
    const std::vector<std::vector<int>> faces = {{0, 1, 4, 1, 2, 3}, {3, 2, 1, 0}};
    for (SubdivisionScheme scheme :
         {SubdivisionScheme::CatmullClark, SubdivisionScheme::QuadSplit, SubdivisionScheme::DooSabin}) {
        SCOPED_TRACE(std::string(schemeName(scheme)));
        KernelPair pair;
        buildBoth(pair, positions, faces);
        closeSlit(pair.reference, positions[1], positions[4]);
        closeSlit(pair.mesh, positions[1], positions[4]);
        pair.reference.updateGeometry();
        pair.mesh.updateGeometry(true);
        ASSERT_EQ(test::linkSignature(pair.mesh), test::linkSignature(pair.reference));
        {
            // The pointer kernel loses the hand-off records of the slit's edge.
            [[maybe_unused]] const LeaksAllowed leaks;
            Subdivider subdivider;
            ASSERT_TRUE(subdivider.subdivide(&pair.reference, static_cast<int>(scheme)));
        }
        ASSERT_TRUE(CompactSubdivider().subdivide(pair.mesh, scheme));
        EXPECT_EQ(test::linkSignature(pair.mesh), test::linkSignature(pair.reference));
        test::expectSameSavedOff(pair.reference, pair.mesh);
    }
}

}  // namespace
}  // namespace tessary
