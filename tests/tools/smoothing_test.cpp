// Laplacian and Taubin smoothing: one step by hand, the fixed boundary, and a noisy sphere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "tools/smoothing.h"
#include "tools_test_support.h"

namespace tessary {
namespace {

using test::polygons;

// A closed octahedron with its top vertex lifted: the top has the four equator vertices as
// neighbours.
RepairPolygons liftedOctahedron() {
    return polygons({{0, 0, 3}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
                    {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {5, 2, 1}, {5, 3, 2}, {5, 4, 3}, {5, 1, 4}});
}

TEST(Smoothing, OneStepMovesEachVertexTowardItsNeighboursAverage) {
    const RepairPolygons p = liftedOctahedron();
    const auto laplacian = smoothedPositions(p, SmoothingMethod::Laplacian, 1, noProgress());
    // The top's neighbours average to the origin: half way is z = 1.5.
    EXPECT_EQ(laplacian[0], Vector3(0, 0, 1.5));
    // (1,0,0): neighbours top, (0,1,0), (0,-1,0), bottom -> average (0, 0, 0.5).
    EXPECT_EQ(laplacian[1], Vector3(0.5, 0, 0.25));
    // Taubin's mu step starts from the lambda step's positions, all at once.
    const auto taubin = smoothedPositions(p, SmoothingMethod::Taubin, 1, noProgress());
    const Vector3 equatorAverage = (laplacian[1] + laplacian[2] + laplacian[3] + laplacian[4]) * 0.25;
    EXPECT_NEAR(taubin[0].z, laplacian[0].z + kTaubinMu * (equatorAverage.z - laplacian[0].z), 1e-15);
}

TEST(Smoothing, BoundaryAndNonManifoldVerticesStay) {
    // A fan of four triangles around vertex 0, open, and a fifth triangle on edge 0-1 that
    // makes it an edge of three faces; vertex 6 has no face.
    RepairPolygons p = polygons({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {5, 5, 5}, {3, 3, 3}},
                                {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}});
    const auto open = smoothedPositions(p, SmoothingMethod::Taubin, 5, noProgress());
    for (std::size_t v = 1; v <= 6; ++v) {
        EXPECT_EQ(open[v], p.positions[v]) << v;
    }
    EXPECT_NE(open[0], p.positions[0]);
    p.addFace(std::vector<int>{0, 1, 5});
    const auto fin = smoothedPositions(p, SmoothingMethod::Laplacian, 3, noProgress());
    EXPECT_EQ(fin[0], p.positions[0]);
}

// An icosahedron split three times, on the unit sphere, each vertex then moved along its
// radius by a fixed pseudo-random amount of up to 5%.
RepairPolygons noisySphere() {
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    RepairPolygons p = polygons({{-1, t, 0},
                                 {1, t, 0},
                                 {-1, -t, 0},
                                 {1, -t, 0},
                                 {0, -1, t},
                                 {0, 1, t},
                                 {0, -1, -t},
                                 {0, 1, -t},
                                 {t, 0, -1},
                                 {t, 0, 1},
                                 {-t, 0, -1},
                                 {-t, 0, 1}},
                                {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                 {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                                 {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}});
    for (int level = 0; level < 3; ++level) {
        RepairPolygons next;
        next.positions = p.positions;
        std::map<std::pair<int, int>, int> middle;
        const auto mid = [&](int a, int b) {
            const auto key = std::minmax(a, b);
            const auto found = middle.find(key);
            if (found != middle.end()) {
                return found->second;
            }
            next.positions.push_back(
                (p.positions[static_cast<std::size_t>(a)] + p.positions[static_cast<std::size_t>(b)]) * 0.5);
            return middle[key] = static_cast<int>(next.positions.size() - 1);
        };
        for (std::size_t f = 0; f < p.faceCount(); ++f) {
            const auto c = p.face(f);
            const int ab = mid(c[0], c[1]);
            const int bc = mid(c[1], c[2]);
            const int ca = mid(c[2], c[0]);
            for (const auto& tri : {std::vector<int>{c[0], ab, ca}, {c[1], bc, ab}, {c[2], ca, bc}, {ab, bc, ca}}) {
                next.addFace(tri);
            }
        }
        p = next;
    }
    std::uint32_t seed = 12345;
    for (Vector3& v : p.positions) {
        seed = seed * 1664525U + 1013904223U;
        const double noise = 0.05 * (static_cast<double>(seed >> 8) / 16777216.0 * 2.0 - 1.0);
        v = v * ((1.0 + noise) / std::sqrt(v.dot(v)));
    }
    return p;
}

double volume(const RepairPolygons& p, const std::vector<Vector3>& at) {
    double v = 0.0;
    for (std::size_t f = 0; f < p.faceCount(); ++f) {
        const auto c = p.face(f);
        v += at[static_cast<std::size_t>(c[0])].dot(
            at[static_cast<std::size_t>(c[1])].cross(at[static_cast<std::size_t>(c[2])]));
    }
    return v / 6.0;
}

// The standard deviation of the distance from the centre.
double radiusSpread(const std::vector<Vector3>& at) {
    double sum = 0.0;
    double squares = 0.0;
    for (const Vector3& v : at) {
        const double r = std::sqrt(v.dot(v));
        sum += r;
        squares += r * r;
    }
    const double n = static_cast<double>(at.size());
    return std::sqrt(squares / n - (sum / n) * (sum / n));
}

TEST(Smoothing, TaubinNarrowsANoisySphereAndKeepsItsVolume) {
    const RepairPolygons sphere = noisySphere();
    const double volumeBefore = volume(sphere, sphere.positions);
    const double spreadBefore = radiusSpread(sphere.positions);
    const auto taubin = smoothedPositions(sphere, SmoothingMethod::Taubin, 10, noProgress());
    // Measured: the spread falls from 0.028 to 0.011, the volume grows by 0.9%.
    EXPECT_LT(radiusSpread(taubin), 0.5 * spreadBefore);
    EXPECT_NEAR(volume(sphere, taubin) / volumeBefore, 1.0, 0.01);
    // Laplacian smooths too, but shrinks the sphere well beyond that.
    const auto laplacian = smoothedPositions(sphere, SmoothingMethod::Laplacian, 10, noProgress());
    EXPECT_LT(radiusSpread(laplacian), 0.5 * spreadBefore);
    EXPECT_LT(volume(sphere, laplacian) / volumeBefore, 0.97);
}

}  // namespace
}  // namespace tessary
