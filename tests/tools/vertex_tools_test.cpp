// Perturb, normalize and the matrix transform on the mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mesh/mesh.h"
#include "support/test_support.h"
#include "tools/vertex_tools.h"

namespace tessary {
namespace {

// Replays a fixed list of draws, starting over at its end, while used() keeps the total count. The
// list must not be empty, because the index is taken modulo its size.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<int> values) : values_(std::move(values)) {}
    int next() override { return values_[used_++ % values_.size()]; }
    std::size_t used() const { return used_; }

private:
    std::vector<int> values_;
    std::size_t used_ = 0;
};

// Repeatable pseudo-random draws from 0 to 32767: the state starts at 1 and wraps as unsigned
// arithmetic, so each new instance gives the same sequence, beginning with 16838.
class Lcg : public RandomSource {
public:
    int next() override {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int>((state_ >> 16) & 0x7fff);
    }

private:
    unsigned state_ = 1;
};

// Newest first, as the draws go.
std::vector<Vector3> positions(const Mesh& mesh) {
    // The tests compare two such lists index by index, which works because the tools move vertices
    // without changing their order.
    std::vector<Vector3> out;
    for (const VertexId v : mesh.vertices()) {
        out.push_back(mesh.position(v));
    }
    return out;
}

TEST(Perturb, ExtremeDrawsGiveTheEndsOfTheInterval) {
    Mesh mesh;
    test::buildSingleTriangle(mesh);
    const auto before = positions(mesh);
    // Three values for three draws per vertex, so the cycle lines up: x always gets 0, y gets
    // kRandomMax and z gets 16384.
    ScriptedRandom random({0, kRandomMax, 16384});
    perturbVertices(mesh, 0.25, random);
    EXPECT_EQ(random.used(), 9u);  // three draws per vertex
    const auto after = positions(mesh);
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].x - before[i].x, -0.25);
        // The upper end may miss 0.25 by rounding but must not pass it, hence the one-sided check
        // that follows.
        EXPECT_NEAR(after[i].y - before[i].y, 0.25, 1e-15);
        EXPECT_LE(after[i].y - before[i].y, 0.25);
        EXPECT_NEAR(after[i].z - before[i].z, 0.25 * (2.0 * 16384 / kRandomMax - 1.0), 1e-15);
    }
}

TEST(Perturb, OffsetsStayWithinTheLimit) {
    // Zero must leave the positions exactly as they were; a negative limit is held to the same
    // bounds as its absolute value.
    for (double limit : {0.0, 0.01, -0.3}) {
        SCOPED_TRACE(limit);
        Mesh mesh;
        test::buildFlatGrid(mesh, 6);
        const auto before = positions(mesh);
        Lcg random;
        perturbVertices(mesh, limit, random);
        const auto after = positions(mesh);
        double largest = 0.0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            for (double d : {after[i].x - before[i].x, after[i].y - before[i].y, after[i].z - before[i].z}) {
                // The slack covers rounding in the scaling and in the subtraction of the two
                // positions.
                EXPECT_LE(std::fabs(d), std::fabs(limit) * (1.0 + 1e-12) + 1e-15);
                largest = std::max(largest, std::fabs(d));
            }
        }
        if (limit == 0.0) {
            EXPECT_EQ(after, before);
        } else {
            EXPECT_GT(largest, 0.9 * std::fabs(limit));  // the draws spread over the interval
        }
        ASSERT_MESH_VALID(mesh);
    }
}

TEST(Normalize, ProjectsOntoTheUnitSphereAboutTheOrigin) {
    Mesh mesh;
    test::buildUnitCube(mesh);
    normalizeVertices(mesh);
    // The cube corner at (1, 1, 1) has length sqrt(3), so each of its coordinates becomes
    // 1/sqrt(3), about 0.577.
    const double k = 1.0 / std::sqrt(3.0);
    for (const Vector3& p : positions(mesh)) {
        if (p == Vector3(0, 0, 0)) {
            continue;  // the corner at the origin stays
        }
        EXPECT_NEAR(p.length(), 1.0, 1e-15);
    }
    const auto once = positions(mesh);
    EXPECT_TRUE(std::count(once.begin(), once.end(), Vector3(0, 0, 0)) == 1);
    bool sawFarCorner = false;
    for (const Vector3& p : once) {
        if (std::fabs(p.x - k) < 1e-15 && std::fabs(p.y - k) < 1e-15 && std::fabs(p.z - k) < 1e-15) {
            sawFarCorner = true;
        }
    }
    EXPECT_TRUE(sawFarCorner);
    // A second pass must change nothing beyond rounding, since the lengths are already 1 or 0.
    normalizeVertices(mesh);
    const auto twice = positions(mesh);
    for (std::size_t i = 0; i < twice.size(); ++i) {
        EXPECT_NEAR((twice[i] - once[i]).length(), 0.0, 1e-15);
    }
}

TEST(Normalize, HalvesASphereOfRadiusTwoAndSparesTinyVectors) {
    Mesh mesh;
    test::buildMesh(mesh, {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0.00005, 0, 0}}, {{0, 1, 2}, {3, 2, 1}});
    normalizeVertices(mesh);
    const auto p = positions(mesh);  // newest first
    // The tiny vertex was added last and so comes first. It keeps its length, and the expected
    // value goes through float because 0.00005 differs between float and double.
    EXPECT_EQ(p[0], Vector3(static_cast<float>(0.00005), 0, 0));
    EXPECT_EQ(p[1], Vector3(0, 0, 1));
    EXPECT_EQ(p[2], Vector3(0, 1, 0));
    EXPECT_EQ(p[3], Vector3(1, 0, 0));
}

TEST(Transform, AppliesTheMatrixRowsAndTranslation) {
    struct Case {
        const char* name;
        Vector3 r0, r1, r2, t;
        Vector3 expectedOfOneTwoThree;
    };
    // In the general case (1, 2, 3) gives 1+4+9+0.5 = 14.5, then -2+0 = -2, then 2+3-1 = 4.
    const Case cases[] = {
        {"identity", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {1, 2, 3}},
        {"all zero with translation", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
        {"rows are dotted with the old position", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 0}, {2, 3, 1}},
        {"general", {1, 2, 3}, {0, -1, 0}, {2, 0, 1}, {0.5, 0, -1}, {14.5, -2, 4}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Mesh mesh;
        test::buildMesh(mesh, {{1, 2, 3}, {0, 0, 0}, {1, 0, 0}}, {{0, 1, 2}});
        transformVertices(mesh, k.r0, k.r1, k.r2, k.t);
        // The vertex at (1, 2, 3) was added first, so it is the last in the list.
        EXPECT_EQ(positions(mesh).back(), k.expectedOfOneTwoThree);
        EXPECT_EQ(positions(mesh)[1], k.t);  // the origin goes to the translation
    }
}

TEST(Transform, MirrorTurnsTheRecomputedNormalsInside) {
    Mesh mesh;
    test::buildSingleTriangle(mesh);
    ASSERT_EQ(mesh.normal(FaceId(0)), Vector3(0, 0, 1));
    // Negating x reverses the winding of the triangle as seen from +z, so the normal computed from
    // its corners flips.
    transformVertices(mesh, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    mesh.updateGeometry(true);
    EXPECT_EQ(mesh.normal(FaceId(0)), Vector3(0, 0, -1));
    EXPECT_MESH_VALID(mesh);
}

}  // namespace
}  // namespace tessary
