// Tessellation and the vertex tools on the compact mesh against the pointer versions on
// every sample mesh: the same records and links, the same saved OFF and NOFF bytes, and the
// invariant checker's verdict. Also their progress and cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "io/mesh_reader.h"
#include "mesh/mesh_validation.h"
#include "support/kernel_comparison.h"
#include "support/saved_off_bytes.h"
#include "support/test_support.h"
#include "tools/compact_tessellation.h"
#include "tools/compact_vertex_tools.h"
#include "tools/tessellation.h"

namespace tessary {
namespace {

// The same draws for each kernel: a fresh source per run.
class Lcg final : public RandomSource {
public:
    int next() override {
        // The unsigned state wraps on overflow, so the sequence repeats exactly. From the seed 7
        // the first state is 3429651764; shifting out 16 bits and keeping 15 gives the draw 19564.
        state_ = state_ * 1103515245U + 12345U;
        return static_cast<int>((state_ >> 16) & 0x7fff);
    }

private:
    unsigned state_ = 7;
};

// One tool run on each kernel.
struct Tool {
    // Also becomes the suffix of the parameterized test's name, so it must be unique in the table
    // and use only letters, digits and underscores.
    const char* name;
    std::function<void(Mesh&)> onPointer;
    std::function<void(CompactMesh&)> onCompact;
};

// The matrix is neither symmetric nor a rotation: kRow0 and kRow1 have the dot product -0.02, and
// kRow2 is longer than 1. Reading columns for rows would change the result.
const Vector3 kRow0(0.8, -0.6, 0.1);
const Vector3 kRow1(0.6, 0.8, -0.2);
const Vector3 kRow2(0.05, 0.3, 1.7);
const Vector3 kShift(0.25, -3.0, 1e-3);

const Tool kTools[] = {
    {"tessellate", [](Mesh& m) { tessellateMesh(m); }, [](CompactMesh& m) { tessellateMesh(m); }},
    {"perturb",
     [](Mesh& m) {
         Lcg random;
         perturbVertices(m, 0.03, random);
     },
     [](CompactMesh& m) {
         Lcg random;
         perturbVertices(m, 0.03, random);
     }},
    {"normalize", [](Mesh& m) { normalizeVertices(m); }, [](CompactMesh& m) { normalizeVertices(m); }},
    {"transform", [](Mesh& m) { transformVertices(m, kRow0, kRow1, kRow2, kShift); },
     [](CompactMesh& m) { transformVertices(m, kRow0, kRow1, kRow2, kShift); }},
};

class CompactToolReference : public testing::TestWithParam<Tool> {};

// The file is parsed once, into the pointer mesh, and the compact mesh is built from that before
// either tool runs. Both then get a geometry update, the tool and a second update, so a difference
// at the end cannot come from parsing.
TEST_P(CompactToolReference, EverySampleMeshGivesThePointerVersionsBytes) {
    const Tool& tool = GetParam();
    int meshes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TESSARY_TEST_DATA_DIR) + "/meshes")) {
        if (entry.path().extension() != ".off") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        Mesh reference;
        MeshFlags flags;
        MeshFileKind kind;
        if (!readMeshFile(entry.path().string(), reference, flags, kind)) {
            continue;
        }
        ++meshes;
        // Samples with a bad boundary stay in the comparison; they only change the argument of the
        // compact mesh's geometry updates.
        const bool manifold = !hasFlag(flags, MeshFlags::BadBoundary);
        CompactMesh mesh;
        test::buildCompact(test::builderInputOf(reference), mesh);
        reference.updateGeometry();
        mesh.updateGeometry(manifold);
        tool.onPointer(reference);
        tool.onCompact(mesh);
        reference.updateGeometry();
        mesh.updateGeometry(manifold);
        // The two verdicts are compared with each other, not with an empty string, so a broken
        // sample passes when both kernels draw the same complaint.
        EXPECT_EQ(checkMeshInvariants(mesh), checkMeshInvariants(reference));
        EXPECT_EQ(test::linkSignature(mesh), test::linkSignature(reference));
        EXPECT_EQ(mesh.positionSum, reference.positionSum);
        test::expectSameSavedOff(reference, mesh);
    }
    // Unreadable files are skipped without a failure, so this floor keeps the test from passing
    // when few or no meshes were compared.
    EXPECT_GE(meshes, 20);
}

INSTANTIATE_TEST_SUITE_P(Tools, CompactToolReference, testing::ValuesIn(kTools),
                         [](const testing::TestParamInfo<Tool>& p) { return std::string(p.param.name); });

// Records the bar and asks for a cancel once it reaches `cancelAt`.
class CancellingProgress final : public Progress {
public:
    // The default 2.0 lies above the full bar of 1.0, so such an instance only records.
    explicit CancellingProgress(double cancelAt = 2.0) : cancelAt_(cancelAt) {}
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

// A flat grid of quads, large enough that the vertex passes run on several threads.
CompactMesh quadGrid(int n) {
    std::vector<Vector3> positions;
    std::vector<std::vector<int>> faces;
    for (int y = 0; y <= n; ++y) {
        for (int x = 0; x <= n; ++x) {
            positions.emplace_back(x * 0.01, y * 0.01, 0.5);
        }
    }
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Index of the quad's corner with the smallest x and y, in rows of n + 1 vertices.
            // With n = 2, the quad at x = 1, y = 1 has a = 4 and the corners 4, 5, 8, 7.
            const int a = y * (n + 1) + x;
            faces.push_back({a, a + 1, a + n + 2, a + n + 1});
        }
    }
    Mesh pointer;
    test::buildMesh(pointer, positions, faces);
    CompactMesh mesh;
    test::buildCompact(test::builderInputOf(pointer), mesh);
    return mesh;
}

struct ToolRun {
    const char* name;
    std::function<void(CompactMesh&, Progress&)> run;
    bool counts;  // record by record; the parallel passes check before and after the pass
};

const ToolRun kRuns[] = {
    {"tessellate", [](CompactMesh& m, Progress& p) { tessellateMesh(m, p); }, true},
    {"perturb",
     [](CompactMesh& m, Progress& p) {
         Lcg random;
         perturbVertices(m, 0.03, random, p);
     },
     true},
    {"normalize", [](CompactMesh& m, Progress& p) { normalizeVertices(m, p); }, false},
    {"transform", [](CompactMesh& m, Progress& p) { transformVertices(m, kRow0, kRow1, kRow2, kShift, p); },
     false},
};

TEST(CompactToolProgress, EachToolRunsTheBarToTheWholeAndStopsOnCancel) {
    for (const auto& [name, run, counts] : kRuns) {
        SCOPED_TRACE(name);
        CompactMesh whole = quadGrid(300);
        CancellingProgress progress;
        run(whole, progress);
        // Must be an ASSERT: with no reports at all, back() below would read from an empty vector.
        ASSERT_GE(progress.reports.size(), counts ? 100U : 1U);
        EXPECT_DOUBLE_EQ(progress.reports.back(), 1.0);
        for (std::size_t i = 1; i < progress.reports.size(); ++i) {
            EXPECT_LT(progress.reports[i - 1], progress.reports[i]);
        }

        // The value -1.0 marks a cancel requested before the run starts; 0.3 cancels from inside
        // the first report that reaches it.
        for (double at : {-1.0, 0.3}) {
            if (at > 0.0 && !counts) {
                continue;
            }
            CompactMesh cancelled = quadGrid(300);
            CancellingProgress cancelling(at);
            if (at < 0.0) {
                cancelling.requestCancel();
            }
            EXPECT_THROW(run(cancelled, cancelling), OperationCancelled);
            // Throwing is not enough, the bar must also stop close to the request: almost at zero
            // for the early cancel, and less than 0.1 past the 0.3 mark for the later one.
            EXPECT_LT(cancelling.fraction(), at < 0.0 ? 0.01 : 0.4);
            // Cut or not, every face is still a closed loop the checker accepts.
            cancelled.updateGeometry(true);
            EXPECT_EQ(checkMeshInvariants(cancelled), "");
        }
    }
}

}  // namespace
}  // namespace tessary
