// Decimation on the mesh: refused targets, reaching the target, stopping where
// every edge is refused, what no collapse may do to the surface, and depth on meshes where
// ties decide.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <random>

#include "support/recorded_progress.h"
#include "support/test_support.h"
#include "tools/decimator.h"
#include "tools/outgoing_lists.h"
#include "tools/tessellation.h"
#include "tools_test_support.h"

namespace tessary {
namespace {

std::vector<Vector3> positions(const Mesh& mesh) {
    std::vector<Vector3> out;
    for (const VertexId v : mesh.vertices()) {
        out.push_back(mesh.position(v));
    }
    return out;
}

// The error metric the costs come from.
TEST(DecimationQuadric, PlaneQuadricIsSquaredDistance) {
    Vector3 n(1.0, 2.0, 2.0);
    n.normalize();  // (1/3, 2/3, 2/3)
    const Quadric q = Quadric::fromPlane(n, Vector3(3.0, 0.0, 0.0));
    EXPECT_NEAR(q.evaluate(Vector3(3.0, 0.0, 0.0)), 0.0, 1e-12);
    EXPECT_NEAR(q.evaluate(Vector3(0.0, 3.0, 0.0)), 1.0, 1e-12);   // n·p - 1 = 1
    EXPECT_NEAR(q.evaluate(Vector3(1.0, -1.0, 5.0)), 4.0, 1e-12);  // (1/3 - 2/3 + 10/3 - 1)²
    const Quadric sum = q + Quadric::fromPlane(Vector3(0.0, 0.0, 1.0), Vector3(0.0, 0.0, 1.0));
    EXPECT_NEAR(sum.evaluate(Vector3(0.0, 3.0, 3.0)), 9.0 + 4.0, 1e-12);
}

// Decimates and checks what every finished run leaves: a consistent, compacted mesh.
bool decimateChecked(Mesh& mesh, int target, DecimationStats* stats = nullptr) {
    Decimator d(mesh);
    const bool reached = d.run(target);
    EXPECT_MESH_VALID(mesh);
    if (stats != nullptr) {
        *stats = d.stats();
    }
    return reached;
}

TEST(DecimatorRun, TargetOutOfRangeLeavesTheMeshAlone) {
    for (int target : {3, 0, -5, 4, 9}) {
        SCOPED_TRACE(target);
        Mesh mesh;
        test::buildTetrahedron(mesh);
        const std::string before = test::savedOff(mesh);
        DecimationStats stats;
        EXPECT_FALSE(decimateChecked(mesh, target, &stats));
        EXPECT_EQ(test::savedOff(mesh), before);
        EXPECT_EQ(stats.collapses, 0);
    }
}

TEST(DecimatorRun, ReachesTheTargetAndPlacesVerticesOnEdgesOnly) {
    Mesh mesh;
    test::buildFlatGrid(mesh, 8);  // 128 faces, integer corners
    EXPECT_TRUE(decimateChecked(mesh, 40));
    EXPECT_LE(mesh.faceCount(), 40);
    EXPECT_GE(mesh.faceCount(), 39);  // one collapse removes at most two faces
    // Every survivor sits at a corner, or a midpoint of corners or of earlier midpoints:
    // its coordinates are multiples of a power of two, never arbitrary values.
    const std::vector<Vector3> after = positions(mesh);
    for (const Vector3& p : after) {
        for (double c : {p.x, p.y}) {
            EXPECT_EQ(std::ldexp(c, 20), std::floor(std::ldexp(c, 20))) << c;
        }
        EXPECT_EQ(p.z, 0.0);
    }
    // Boundary planes keep the square's outline: its four corners stay.
    for (const Vector3& corner : {Vector3(0, 0, 0), Vector3(8, 0, 0), Vector3(8, 8, 0), Vector3(0, 8, 0)}) {
        EXPECT_NE(std::find(after.begin(), after.end(), corner), after.end()) << corner.x << " " << corner.y;
    }
}

// On a colour that varies linearly over the grid, each survivor's colour is the one at its
// place: mixing along the edge at the placement, up to the rounding of the collapses it took.
TEST(DecimatorRun, SurvivorsTakeTheColourAtTheirPlacement) {
    Mesh mesh;
    test::buildFlatGrid(mesh, 8);
    std::vector<Rgba> colors;
    for (VertexId v : mesh.vertices()) {
        const Vector3& p = mesh.position(v);
        colors.push_back({static_cast<std::uint8_t>(30 * p.x), static_cast<std::uint8_t>(30 * p.y), 9, 255});
    }
    std::reverse(colors.begin(), colors.end());  // vertices() runs newest first
    mesh.setVertexColors(colors);
    EXPECT_TRUE(decimateChecked(mesh, 40));
    ASSERT_TRUE(mesh.hasVertexColors());
    bool mixed = false;
    for (VertexId v : mesh.vertices()) {
        const Vector3& p = mesh.position(v);
        EXPECT_NEAR(mesh.color(v).r, 30 * p.x, 3.0) << p.x << " " << p.y;
        EXPECT_NEAR(mesh.color(v).g, 30 * p.y, 3.0) << p.x << " " << p.y;
        EXPECT_EQ(mesh.color(v).b, 9);
        mixed = mixed || p.x != std::floor(p.x) || p.y != std::floor(p.y);
    }
    EXPECT_TRUE(mixed) << "no survivor was placed between two corners";
}

// The seven-vertex torus: every two vertices are joined by an edge, so every collapse
// would meet five common neighbours where only two are allowed.
void buildSevenVertexTorus(Mesh& mesh) {
    std::vector<Vector3> pos;
    for (int i = 0; i < 7; ++i) {
        const double a = 2.0 * M_PI * i / 7.0;
        pos.emplace_back(std::cos(a), std::sin(a), 0.1 * i);
    }
    std::vector<std::vector<int>> faces;
    for (int i = 0; i < 7; ++i) {
        faces.push_back({i, (i + 1) % 7, (i + 3) % 7});
        faces.push_back({i, (i + 3) % 7, (i + 2) % 7});
    }
    const MeshFlags flags = test::buildMesh(mesh, pos, faces);
    ASSERT_TRUE(hasFlag(flags, MeshFlags::Closed));
    ASSERT_FALSE(hasFlag(flags, MeshFlags::BadBoundary));
}

TEST(DecimatorRun, StopsAboveTheTargetWhenEveryEdgeIsRefused) {
    Mesh mesh;
    buildSevenVertexTorus(mesh);
    ASSERT_EQ(mesh.edgeCount(), 21);
    const std::string before = test::savedOff(mesh);
    DecimationStats stats;
    EXPECT_FALSE(decimateChecked(mesh, 4, &stats));
    EXPECT_EQ(stats.collapses, 0);
    EXPECT_EQ(stats.refusals, 21);  // as many refusals in a row as there are candidates
    EXPECT_EQ(mesh.faceCount(), 14);
    EXPECT_EQ(test::savedOff(mesh), before);
}

// Copies of one small piece side by side, each shifted along x, so that a run has more
// than four faces to work on and every edge is one of the piece's.
MeshFlags buildCopies(Mesh& mesh, int copies, const std::vector<Vector3>& pos,
                      const std::vector<std::vector<int>>& faces) {
    std::vector<Vector3> allPos;
    std::vector<std::vector<int>> allFaces;
    for (int k = 0; k < copies; ++k) {
        const int base = static_cast<int>(allPos.size());
        for (const Vector3& p : pos) {
            allPos.push_back(p + Vector3(4.0 * k, 0, 0));
        }
        for (std::vector<int> f : faces) {
            for (int& c : f) {
                c += base;
            }
            allFaces.push_back(f);
        }
    }
    return test::buildMesh(mesh, allPos, allFaces);
}

// Meshes made only of edges that no collapse may take: the run refuses each candidate once,
// collapses nothing and leaves the file as it was.
TEST(DecimatorRun, RefusesWhatWouldBreakTheSurface) {
    const std::vector<Vector3> triangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<Vector3> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}};
    struct Case {
        const char* name;
        std::function<void(Mesh&)> build;
        int refusals;
    };
    const Case cases[] = {
        // Both faces of every edge have the same third corner.
        {"pillows: the same third corner",
         [&](Mesh& m) {
             buildCopies(m, 3, triangle, {{0, 1, 2}, {0, 2, 1}});
         },
         9},
        // Both other sides of every face lie on the boundary.
        {"lone triangles: ears",
         [&](Mesh& m) {
             buildCopies(m, 5, triangle, {{0, 1, 2}});
         },
         15},
        // Two quads glued along their outline, cut from corner 0: two distinct edges join
        // corners 0 and 2, and collapsing one would make the other join a vertex to itself.
        {"edges doubled by tessellation",
         [&](Mesh& m) {
             ASSERT_FALSE(hasFlag(buildCopies(m, 2, square, {{0, 1, 2, 3}, {0, 3, 2, 1}}), MeshFlags::BadBoundary));
             tessellateMesh(m);
             m.updateGeometry(true);
             ASSERT_MESH_VALID(m);
         },
         12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        c.build(mesh);
        ASSERT_GT(mesh.faceCount(), 4);
        const std::string before = test::savedOff(mesh);
        DecimationStats stats;
        EXPECT_FALSE(decimateChecked(mesh, 4, &stats));
        EXPECT_EQ(stats.collapses, 0);
        EXPECT_EQ(stats.refusals, c.refusals);
        EXPECT_EQ(test::savedOff(mesh), before);
    }
}

// A collapse the link condition forbids would pinch the surface (two fans at one vertex,
// an edge from a vertex to itself, a doubled face): the consistent check after a deep run
// finds any of them. Small closed and open meshes, taken as far down as they go.
TEST(DecimatorRun, DeepRunsNeverPinchTheSurface) {
    for (const char* name : {"gv-octa.off", "gv-icosa.off", "gv-cone.off", "mesh_with_border.off"}) {
        Mesh probe;
        MeshFlags flags;
        ASSERT_TRUE(test::readSharedMesh(name, probe, flags));
        for (int target : {probe.faceCount() - 1, probe.faceCount() / 2, 4}) {
            if (target <= 3 || target >= probe.faceCount()) {
                continue;
            }
            SCOPED_TRACE(std::string(name) + " to " + std::to_string(target));
            Mesh mesh;
            ASSERT_TRUE(test::readSharedMesh(name, mesh, flags));
            DecimationStats stats;
            decimateChecked(mesh, target, &stats);
            EXPECT_GT(stats.collapses, 0);
            EXPECT_GE(mesh.faceCount(), target - 1);
        }
    }
}

// The lists of half-edges the decimator keeps for wide vertices stay exact through collapses
// anywhere (interior, boundary, at third corners): after each, every list holds what a walk
// around its vertex finds. Every vertex is listed, and the collapses are picked at random.
TEST(DecimatorOutgoingLists, ListsMatchTheWalksThroughCollapses) {
    Mesh grid;
    ASSERT_FALSE(hasFlag(test::buildFlatGrid(grid, 7), MeshFlags::BadBoundary));
    Mesh closed;
    MeshFlags flags;
    ASSERT_TRUE(test::readSharedMesh("gv-icosa.off", closed, flags));
    for (Mesh* mesh : {&grid, &closed}) {
        Mesh& m = *mesh;
        OutgoingLists lists;
        lists.reset(m.vertexRecordCount(), static_cast<std::size_t>(m.halfEdgeCount()));
        for (VertexId v : m.vertices()) {
            lists.build(m, v);
        }
        std::mt19937 random(7);
        for (int step = 0; step < 40; ++step) {
            std::vector<HalfEdgeId> allowed;
            for (HalfEdgeId h : m.halfEdges()) {
                if (m.canCollapse(h)) {
                    allowed.push_back(h);
                }
            }
            if (allowed.empty()) {
                break;
            }
            const HalfEdgeId h = allowed[random() % allowed.size()];
            lists.beforeCollapse(m, h, true);
            m.collapse(h);
            ASSERT_MESH_VALID(m);
            for (VertexId v : m.vertices()) {
                ASSERT_TRUE(lists.has(v));
                std::vector<std::uint32_t> listed, walked;
                for (HalfEdgeId g : lists.of(v)) {
                    listed.push_back(g.index());
                }
                for (HalfEdgeId g : m.halfEdgesAround(v)) {
                    walked.push_back(g.index());
                }
                std::sort(listed.begin(), listed.end());
                std::sort(walked.begin(), walked.end());
                ASSERT_EQ(listed, walked) << "vertex " << v.index() << " after " << step + 1 << " collapses";
            }
        }
    }
}

// Where collapses gather on a flat region, one vertex's fan grows to hundreds of edges and
// each collapse there updates them all; the run's decisions stay those recorded, to the byte.
TEST(DecimatorRun, WideFansKeepTheRecordedDecisions) {
    Mesh mesh;
    MeshFlags flags;
    ASSERT_TRUE(test::readSharedMesh("fandisk.off", mesh, flags));
    DecimationStats stats;
    ASSERT_TRUE(decimateChecked(mesh, 200, &stats));
    EXPECT_GE(stats.largestFan, 64);
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    for (const char ch : test::savedOff(mesh)) {
        hash = (hash ^ static_cast<unsigned char>(ch)) * 1099511628211ULL;
    }
    EXPECT_EQ(stats.collapses, 6373);
    EXPECT_EQ(hash, 0xe54fae951e42b608ULL);
}

// Hubs: a flat disc of 48 spokes and a bipyramid over 40 rim vertices (two hubs). Collapses
// grow the hubs; the largest fan reported is at least the hub the mesh started with, and
// the surface stays sound down to the end.
TEST(DecimatorRun, GrowingHubsStaySoundAndReportTheirFan) {
    for (const bool disc : {true, false}) {
        SCOPED_TRACE(disc ? "disc" : "bipyramid");
        const int rim = disc ? 48 : 40;
        std::vector<Vector3> pos{{0, 0, 0}, {0, 0, 1}};
        std::vector<std::vector<int>> faces;
        for (int i = 0; i < rim; ++i) {
            const double a = 2.0 * M_PI * i / rim;
            pos.emplace_back(std::cos(a), std::sin(a), disc ? 0.0 : 0.5);
            const int here = 2 + i;
            const int next = 2 + (i + 1) % rim;
            faces.push_back({disc ? 0 : 1, here, next});
            if (!disc) {
                faces.push_back({0, next, here});
            }
        }
        if (disc) {
            faces.pop_back();  // an open fan: the rim has two ends
        }
        Mesh mesh;
        ASSERT_FALSE(hasFlag(test::buildMesh(mesh, pos, faces), MeshFlags::BadBoundary));
        DecimationStats stats;
        decimateChecked(mesh, 4, &stats);
        EXPECT_GT(stats.collapses, 0);
        EXPECT_GE(stats.largestFan, rim);  // a spoke to every rim vertex at the start
    }
}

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
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, n}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, n, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{n, 0, 0}, {0, 1, 0}, {0, 0, 1}},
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
    const MeshFlags flags = test::buildMesh(mesh, pos, faces);
    ASSERT_TRUE(hasFlag(flags, MeshFlags::Closed));
    ASSERT_FALSE(hasFlag(flags, MeshFlags::BadBoundary));
    tessellateMesh(mesh);
    mesh.updateGeometry(true);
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
                DecimationStats stats;
                decimateChecked(mesh, target, &stats);
                EXPECT_GT(stats.collapses, 0);
            }
        }
    }
}

// On the flat grid many collapses cost exactly the same, and inside it a collapse costs
// nothing at its midpoint and at both ends. Which of the equal candidates the queue gives
// first shows in the corners that go; a tied position goes to the midpoint, over the first
// end and the first end over the second, which shows in the survivors off the corners.
TEST(DecimationTies, EqualCostsAreTakenInTheQueuesOrderAndTiedPlacesAtTheMidpoint) {
    struct Case {
        int target;
        int cornersGone;
        int atNewPlaces;
    };
    const std::vector<Case> cases = {{126, 2, 0}, {120, 5, 0}, {80, 30, 3}, {60, 42, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Mesh mesh;
        test::buildFlatGrid(mesh, 8);
        const std::vector<Vector3> before = positions(mesh);
        ASSERT_TRUE(decimateChecked(mesh, c.target));
        const std::vector<Vector3> after = positions(mesh);
        std::vector<Vector3> gone;
        for (const Vector3& p : before) {
            if (std::find(after.begin(), after.end(), p) == after.end()) {
                gone.push_back(p);
            }
        }
        const auto moved = std::count_if(after.begin(), after.end(), [&](const Vector3& p) {
            return std::find(before.begin(), before.end(), p) == before.end();
        });
        EXPECT_EQ(gone.size(), static_cast<std::size_t>(c.cornersGone));
        EXPECT_EQ(moved, c.atNewPlaces);
        if (c.target == 120) {
            const std::vector<Vector3> first = {{7, 8, 0}, {4, 1, 0}, {3, 1, 0}, {2, 1, 0}, {1, 1, 0}};
            EXPECT_TRUE(gone == first) << "another of the equal candidates went first";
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
            DecimationStats stats;
            decimateChecked(mesh, target, &stats);
            EXPECT_GE(mesh.faceCount(), target - 1);
            std::cout << "[ refusals ] " << name << " " << faces << " -> " << target << ": " << mesh.faceCount()
                      << " faces, " << stats.collapses << " collapses, " << stats.refusals << " refused\n";
        }
    }
}

TEST(DecimatorProgress, ReportsEveryPhaseUpToTheEnd) {
    Mesh mesh;
    test::buildFlatGrid(mesh, 40);
    mesh.updateGeometry(true);
    test::RecordedProgress progress(2.0);  // never
    EXPECT_TRUE(Decimator(mesh).run(320, progress));
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_TRUE(std::is_sorted(progress.reports.begin(), progress.reports.end()));
    EXPECT_EQ(progress.reports.back(), 1.0);
    EXPECT_GT(progress.reports.size(), 20U);  // the collapses move the bar, not only the phase ends
}

// A cancel in any phase stops the run; the mesh it leaves is for the caller to replace, and
// the decimator and the mesh must go away cleanly (the sanitizer build watches), or run again
// on the restored mesh as a fresh decimator would.
TEST(DecimatorProgress, CancelStopsTheRunInEveryPhase) {
    Mesh expected;
    test::buildFlatGrid(expected, 40);
    expected.updateGeometry(true);
    ASSERT_TRUE(Decimator(expected).run(320));
    for (double at : {0.0, 0.1, 0.5, 0.91}) {
        SCOPED_TRACE(at);
        Mesh mesh;
        test::buildFlatGrid(mesh, 40);
        mesh.updateGeometry(true);
        test::RecordedProgress progress(at);
        Decimator d(mesh);
        EXPECT_THROW(d.run(320, progress), OperationCancelled);
        EXPECT_LT(progress.reports.back(), 1.0);
        // The caller puts the mesh back, and the same decimator runs again.
        mesh.clear();
        test::buildFlatGrid(mesh, 40);
        mesh.updateGeometry(true);
        EXPECT_TRUE(d.run(320));
        EXPECT_MESH_VALID(mesh);
        EXPECT_EQ(test::savedOff(mesh), test::savedOff(expected));
    }
}

}  // namespace
}  // namespace tessary
