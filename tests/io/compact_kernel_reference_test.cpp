// The compact mesh against the pointer mesh on every sample mesh: the same records and
// links from the builder, the same flags, and the same saved OFF and NOFF bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "io/mesh_reader.h"
#include "support/kernel_comparison.h"
#include "support/saved_off_bytes.h"
#include "support/test_support.h"

namespace tessary {
namespace {

TEST(CompactKernelReference, EverySampleMeshOpensAndSavesTheSameBytes) {
    int meshes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TESSARY_TEST_DATA_DIR) + "/meshes")) {
        if (entry.path().extension() != ".off") {
            continue;
        }
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        Mesh reference;
        MeshFlags referenceFlags;
        MeshFileKind kind;
        if (!readMeshFile(entry.path().string(), reference, referenceFlags, kind)) {
            continue;  // a file the reader refuses (a 4-D mesh) has nothing to compare
        }
        ++meshes;
        reference.computeFaceNormals();
        reference.computeVertexNormals();
        reference.computeBounds();

        CompactMesh mesh;
        const MeshFlags flags = test::buildCompact(test::builderInputOf(reference), mesh);
        EXPECT_EQ(toBits(flags), toBits(referenceFlags));
        EXPECT_EQ(test::linkSignature(mesh), test::linkSignature(reference));
        mesh.updateGeometry(!hasFlag(flags, MeshFlags::BadBoundary));
        EXPECT_EQ(mesh.triangleCount(), reference.triangleCount());
        EXPECT_EQ(mesh.positionSum, reference.positionSum);
        test::expectSameSavedOff(reference, mesh);
    }
    EXPECT_GE(meshes, 20);
}

// Files far larger than one formatting block (and one thread's share) still come out
// in order.
TEST(CompactKernelReference, LargeMeshSavesTheSameBytes) {
    Mesh reference;
    test::buildFlatGrid(reference, 420);  // 177,241 vertices, 352,800 faces
    const test::BuilderInput input = test::builderInputOf(reference);
    Mesh rebuilt;
    MeshFlags flags;
    ASSERT_TRUE(buildMeshFromPolygons(static_cast<int>(input.coords.size() / 3), input.coords.data(),
                                      static_cast<int>(input.counts.size()), input.counts.data(),
                                      input.indices.data(), OffPlain, rebuilt, flags));
    rebuilt.updateGeometry();
    CompactMesh mesh;
    test::buildCompact(input, mesh);
    mesh.updateGeometry(true);
    test::expectSameSavedOff(rebuilt, mesh);
}

}  // namespace
}  // namespace tessary
