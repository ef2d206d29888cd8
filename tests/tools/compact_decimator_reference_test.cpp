// The compact decimator against the pointer decimator: the same input in both kernels,
// decimated to the same targets, must give the same records and links, the same saved OFF and
// NOFF bytes, the same outcome (target reached or stopped above it, after the same collapses
// and refusals) and a result the invariant checker passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <string>

#include "io/mesh_reader.h"
#include "mesh/mesh_builder.h"
#include "support/kernel_comparison.h"
#include "support/saved_off_bytes.h"
#include "support/test_support.h"
#include "tools/compact_decimator.h"
#include "tools/compact_tessellation.h"
#include "tools/decimator.h"
#include "tools/tessellation.h"

namespace tessary {
namespace {

// Both kernels built from one input, with the derived geometry the document keeps.
struct KernelPair {
    Mesh reference;
    CompactMesh mesh;

    explicit KernelPair(const test::BuilderInput& input) {
        MeshFlags flags = MeshFlags::None;
        EXPECT_TRUE(buildMeshFromPolygons(static_cast<int>(input.coords.size() / 3), input.coords.data(),
                                          static_cast<int>(input.counts.size()), input.counts.data(),
                                          input.indices.data(), OffPlain, reference, flags));
        EXPECT_FALSE(hasFlag(flags, MeshFlags::BadBoundary));
        test::buildCompact(input, mesh);
        reference.updateGeometry();
        mesh.updateGeometry(true);
    }

    // Cuts every polygon into triangles in each kernel: records no longer in the builder's
    // order, and edges doubled where a polygon's cuts meet another's.
    void tessellate() {
        tessellateMesh(reference);
        reference.updateGeometry();
        tessellateMesh(mesh);
        mesh.updateGeometry(true);
    }
};

// Decimates both to `target` as the document does (the pointer mesh refreshes its geometry
// afterwards, the compact decimator does so itself) and compares everything that shows.
CompactDecimationStats expectSameDecimation(KernelPair& pair, int target) {
    SCOPED_TRACE("to " + std::to_string(target));
    Decimator pointer(pair.reference);
    pointer.run(target);
    pair.reference.updateGeometry();
    CompactDecimator compact(pair.mesh);
    const bool reached = compact.run(target);

    EXPECT_EQ(reached, pair.reference.faceCount() <= target);
    EXPECT_EQ(pair.mesh.faceCount(), pair.reference.faceCount());
    EXPECT_EQ(compact.stats().collapses, pointer.stats().collapses);
    EXPECT_EQ(compact.stats().refusals, pointer.stats().refusals);
    EXPECT_EQ(compact.stats().largestFan, pointer.stats().largestFan);
    EXPECT_MESH_VALID(pair.reference);
    EXPECT_EQ(checkMeshInvariants(pair.mesh), "");
    EXPECT_EQ(test::linkSignature(pair.mesh), test::linkSignature(pair.reference));
    EXPECT_EQ(pair.mesh.positionSum, pair.reference.positionSum);
    EXPECT_EQ(pair.mesh.boundsMin, pair.reference.boundsMin);
    EXPECT_EQ(pair.mesh.boundsMax, pair.reference.boundsMax);
    test::expectSameSavedOff(pair.reference, pair.mesh);
    return compact.stats();
}

// Near the start, a tenth off, halfway, a tenth left, and 4, which most closed meshes cannot
// reach (the run stops early); out-of-range ones dropped.
std::vector<int> targetsFor(int faces) {
    std::vector<int> targets;
    for (int t : {faces - 1, faces - faces / 10, faces / 2, faces / 10, 4}) {
        if (t > 3 && t < faces && (targets.empty() || targets.back() != t)) {
            targets.push_back(t);
        }
    }
    return targets;
}

void expectSameDecimationAtEveryTarget(const test::BuilderInput& input, bool tessellate = false) {
    int faces = 0;
    {
        KernelPair probe(input);
        if (tessellate) {
            probe.tessellate();
        }
        faces = probe.reference.faceCount();
    }
    for (int target : targetsFor(faces)) {
        KernelPair pair(input);
        if (tessellate) {
            pair.tessellate();
        }
        expectSameDecimation(pair, target);
    }
}

// Every regular sample mesh: the triangle meshes as they are read, the others once
// tessellation has made triangle meshes of them.
TEST(CompactDecimatorReference, EveryRegularSampleMeshAtEveryTarget) {
    int triangleMeshes = 0;
    int tessellated = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TESSARY_TEST_DATA_DIR) + "/meshes")) {
        if (entry.path().extension() != ".off") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        Mesh read;
        MeshFlags flags;
        MeshFileKind kind;
        if (!readMeshFile(entry.path().string(), read, flags, kind) || hasFlag(flags, MeshFlags::BadBoundary)) {
            continue;
        }
        const bool triangles = !hasFlag(flags, MeshFlags::HasPolygons) && !hasFlag(flags, MeshFlags::HasQuads);
        ++(triangles ? triangleMeshes : tessellated);
        expectSameDecimationAtEveryTarget(test::builderInputOf(read), !triangles);
    }
    EXPECT_GE(triangleMeshes, 10);
    EXPECT_GE(tessellated, 3);
}

// A cube of side n made of unit quads cut into triangles: flat sides full of equal costs,
// where only the tie-breaks decide, and corners where fans grow.
test::BuilderInput tessellatedQuadCube(int n) {
    std::vector<Vector3> pos;
    std::map<std::array<int, 3>, int> index;
    auto vertex = [&](std::array<int, 3> p) {
        const auto [it, added] = index.emplace(p, static_cast<int>(pos.size()));
        if (added) {
            pos.emplace_back(p[0], p[1], p[2]);
        }
        return it->second;
    };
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
            for (std::size_t k = 0; k < 3; ++k) {
                p[k] = s.origin[k] + i * s.du[k] + j * s.dv[k];
            }
            return vertex(p);
        };
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        }
    }
    Mesh mesh;
    test::buildMesh(mesh, pos, faces);
    tessellateMesh(mesh);
    return test::builderInputOf(mesh);
}

TEST(CompactDecimatorReference, TiesOnFlatGridsAndCubesAreBrokenTheSameWay) {
    for (int n : {3, 17}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        Mesh grid;
        test::buildFlatGrid(grid, n);
        expectSameDecimationAtEveryTarget(test::builderInputOf(grid));
        expectSameDecimationAtEveryTarget(tessellatedQuadCube(n));
    }
}

// Large enough that the quadrics, the first costs and the normals are split across threads.
TEST(CompactDecimatorReference, LargeGridGivesThePointerKernelsBytes) {
    Mesh grid;
    test::buildFlatGrid(grid, 200);  // 80,000 faces
    const test::BuilderInput input = test::builderInputOf(grid);
    for (int target : {40000, 8000}) {
        KernelPair pair(input);
        expectSameDecimation(pair, target);
    }
}

// Each triangle cut into nine: the edges in thirds, a point at the centre.
test::BuilderInput cutIntoNine(const test::BuilderInput& in) {
    test::BuilderInput out;
    out.coords = in.coords;
    auto point = [&out](const float* p) {
        out.coords.insert(out.coords.end(), p, p + 3);
        return static_cast<int>(out.coords.size() / 3 - 1);
    };
    auto at = [&in](int v) { return in.coords.data() + 3 * static_cast<std::size_t>(v); };
    // The point a third of the way from a to b, shared with the edge's other face.
    std::map<std::pair<int, int>, int> thirds;
    auto third = [&](int a, int b) {
        const auto [it, added] = thirds.emplace(std::pair(a, b), 0);
        if (added) {
            float p[3];
            for (int k = 0; k < 3; ++k) {
                p[k] = (2.0F * at(a)[k] + at(b)[k]) / 3.0F;
            }
            it->second = point(p);
        }
        return it->second;
    };
    for (const std::vector<int>& f : in.faces) {
        const int a = f[0], b = f[1], c = f[2];
        float centre[3];
        for (int k = 0; k < 3; ++k) {
            centre[k] = (at(a)[k] + at(b)[k] + at(c)[k]) / 3.0F;
        }
        const int m = point(centre);
        const int ab = third(a, b), ba = third(b, a), bc = third(b, c), cb = third(c, b), ca = third(c, a),
                  ac = third(a, c);
        for (const std::vector<int>& t : std::vector<std::vector<int>>{{a, ab, ac}, {ab, ba, m}, {ab, m, ac},
                                                                      {ba, b, bc}, {ba, bc, m}, {bc, cb, m},
                                                                      {cb, c, ca}, {cb, ca, m}, {ca, ac, m}}) {
            out.faces.push_back(t);
            out.counts.push_back(3);
        }
    }
    for (const auto& f : out.faces) {
        out.indices.push_back(f.data());
    }
    return out;
}

// Flat regions cut fine let one vertex gather a fan of thousands of edges: the link check
// takes its smaller-side paths, and must decide as the pointer decimator does.
TEST(CompactDecimatorReference, FandiskCutIntoNineDownToTenFaces) {
    Mesh read;
    MeshFlags flags;
    MeshFileKind kind;
    ASSERT_TRUE(readMeshFile(test::sharedMeshPath("fandisk.off"), read, flags, kind));
    KernelPair pair(cutIntoNine(test::builderInputOf(read)));
    // Beyond 16 x 16 neighbours the check leaves the all-pairs path.
    EXPECT_GT(expectSameDecimation(pair, 10).largestFan, 1000);
}

TEST(CompactDecimator, TargetOutOfRangeLeavesTheMeshAlone) {
    Mesh grid;
    test::buildFlatGrid(grid, 3);  // 18 faces
    KernelPair pair(test::builderInputOf(grid));
    const std::vector<long> before = test::linkSignature(pair.mesh);
    for (int target : {-1, 3, 18, 100}) {
        SCOPED_TRACE(target);
        CompactDecimator d(pair.mesh);
        EXPECT_FALSE(d.run(target));
        EXPECT_EQ(d.stats().collapses, 0);
        EXPECT_EQ(test::linkSignature(pair.mesh), before);
    }
}

// Records the bar and cancels once it passes a given point.
class CancellingProgress final : public Progress {
public:
    explicit CancellingProgress(double cancelAt) : cancelAt_(cancelAt) {}
    ~CancellingProgress() = default;
    std::vector<double> reports;

protected:
    void onProgress(double fraction) override {
        reports.push_back(fraction);
        if (fraction >= cancelAt_) {
            requestCancel();
        }
    }

private:
    double cancelAt_;
};

TEST(CompactDecimatorProgress, ReportsEveryPhaseUpToTheEnd) {
    Mesh grid;
    test::buildFlatGrid(grid, 40);
    KernelPair pair(test::builderInputOf(grid));
    CancellingProgress progress(2.0);  // never
    EXPECT_TRUE(CompactDecimator(pair.mesh).run(320, progress));
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_TRUE(std::is_sorted(progress.reports.begin(), progress.reports.end()));
    EXPECT_EQ(progress.reports.back(), 1.0);
    EXPECT_GT(progress.reports.size(), 20U);  // the collapses move the bar, not only the phase ends
}

// A cancel in any phase stops the run; the mesh it leaves is for the caller to replace, and
// the decimator and the mesh must go away cleanly (the sanitizer build watches), or run again
// on the restored mesh as a fresh decimator would.
TEST(CompactDecimatorProgress, CancelStopsTheRunInEveryPhase) {
    Mesh grid;
    test::buildFlatGrid(grid, 40);
    const test::BuilderInput input = test::builderInputOf(grid);
    KernelPair expected(input);
    Decimator(expected.reference).run(320);
    expected.reference.updateGeometry();
    for (double at : {0.0, 0.1, 0.5, 0.91}) {
        SCOPED_TRACE(at);
        KernelPair pair(input);
        CancellingProgress progress(at);
        CompactDecimator d(pair.mesh);
        EXPECT_THROW(d.run(320, progress), OperationCancelled);
        EXPECT_LT(progress.reports.back(), 1.0);
        // The caller puts the mesh back, and the same decimator runs again.
        pair.mesh.clear();
        test::buildCompact(input, pair.mesh);
        pair.mesh.updateGeometry(true);
        EXPECT_TRUE(d.run(320));
        EXPECT_EQ(test::linkSignature(pair.mesh), test::linkSignature(expected.reference));
    }
}

}  // namespace
}  // namespace tessary
