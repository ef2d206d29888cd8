// Each scheme of the compact subdivider against the pointer subdivider on every sample mesh
// the scheme may run on: the same records and links, the same saved OFF and NOFF bytes, and
// a compact result that passes the invariant checker. Small meshes take a second step, whose
// input is a subdivided mesh rather than a freshly built one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
    EXPECT_EQ(test::compactMeshInvariants(mesh), "");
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

}  // namespace
}  // namespace tessary
