// Decimation at depth: meshes where ties decide, and every regular triangle sample mesh.
// (That repairing the queue equals re-heapifying it is shown on the queue alone.)
#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <map>

#include "support/test_support.h"
#include "tools/decimator.h"
#include "tools/tessellation.h"
#include "tools_test_support.h"

namespace tessary {
namespace {

// A cube of side n made of n x n unit quads per side, cut into triangles.
void buildTessellatedQuadCube(Mesh& mesh, int n) {
    std::vector<Vector3> pos;
    std::map<std::array<int, 3>, int> index;
    auto vertex = [&](std::array<int, 3> p) {
        const auto [it, added] = index.emplace(p, static_cast<int>(pos.size()));
        if (added) {
            pos.emplace_back(p[0], p[1], p[2]);
        }
        return it->second;
    };
    // Each side: a corner and two directions whose cross product points outwards.
    struct Side {
        std::array<int, 3> origin, du, dv;
    };
    const Side sides[] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, n}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, n, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{n, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    std::vector<std::vector<int>> faces;
    for (const Side& s : sides) {
        auto at = [&](int i, int j) {
            std::array<int, 3> p{};
            for (int k = 0; k < 3; ++k) {
                p[static_cast<std::size_t>(k)] = s.origin[static_cast<std::size_t>(k)] +
                                                 i * s.du[static_cast<std::size_t>(k)] +
                                                 j * s.dv[static_cast<std::size_t>(k)];
            }
            return vertex(p);
        };
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        }
    }
    const MeshFlags flags = test::buildMesh(mesh, pos, faces);
    ASSERT_TRUE(hasFlag(flags, MeshFlags::Closed));
    ASSERT_FALSE(hasFlag(flags, MeshFlags::BadBoundary));
    tessellateMesh(mesh);
    mesh.updateGeometry();
    ASSERT_MESH_VALID(mesh);
}

// Meshes full of equal costs, where the tie-breaks of the queue decide every collapse, keep
// the invariants at every depth.
TEST(DecimationTies, FlatGridsAndTessellatedCubesStaySound) {
    for (int n : {3, 8, 17}) {
        for (bool cube : {false, true}) {
            const int faces = cube ? 12 * n * n : 2 * n * n;
            for (int target : {faces - 1, faces / 2, faces / 10, 4}) {
                if (target <= 3) {
                    continue;
                }
                SCOPED_TRACE(std::string(cube ? "cube " : "grid ") + std::to_string(n) + " to " +
                             std::to_string(target));
                Mesh mesh;
                if (cube) {
                    buildTessellatedQuadCube(mesh, n);
                } else {
                    test::buildFlatGrid(mesh, n);
                }
                Decimator d(mesh);
                d.run(target);
                mesh.updateGeometry();
                EXPECT_MESH_VALID(mesh);
                EXPECT_GT(d.stats().collapses, 0);
            }
        }
    }
}

// Every regular triangle mesh of the samples, decimated deep: the invariants hold and the
// refusals are counted for the record.
TEST(DecimationSampleMeshes, KeepTheInvariantsAtEveryDepth) {
    for (const char* name : {"blobby.off", "cow.off", "cube-meshed.off", "cylinder.off", "eight.off", "fandisk.off",
                             "gv-cone.off", "gv-icosa.off", "gv-octa.off", "handle.off", "holes.off", "knot1.off",
                             "mesh_with_border.off", "pinion.off"}) {
        Mesh probe;
        MeshFlags flags;
        ASSERT_TRUE(test::readSharedMesh(name, probe, flags));
        const int faces = probe.faceCount();
        for (int target : {faces / 2, faces / 10, faces / 100, 4}) {
            if (target <= 3 || target >= faces) {
                continue;
            }
            SCOPED_TRACE(std::string(name) + " to " + std::to_string(target));
            Mesh mesh;
            ASSERT_TRUE(test::readSharedMesh(name, mesh, flags));
            Decimator d(mesh);
            d.run(target);
            mesh.updateGeometry();
            EXPECT_MESH_VALID(mesh);
            EXPECT_GE(mesh.faceCount(), target - 1);
            std::cout << "[ refusals ] " << name << " " << faces << " -> " << target << ": " << mesh.faceCount()
                      << " faces, " << d.stats().collapses << " collapses, " << d.stats().refusals << " refused\n";
        }
    }
}

}  // namespace
}  // namespace tessary
