// The heap, the legality test, the collapse and the run of decimation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "support/test_support.h"
#include "tools/decimator.h"
#include "tools/tessellation.h"
#include "tools_test_support.h"

namespace tessary {
namespace {

// An open fan around the origin: rim vertices 1 .. 5 on a half circle, four faces.
void buildOpenFan(Mesh& mesh) {
    std::vector<Vector3> pos{{0, 0, 0}};
    for (int i = 0; i < 5; ++i) {
        const double a = M_PI * i / 4.0;
        pos.emplace_back(std::cos(a), std::sin(a), 0.0);
    }
    test::buildMesh(mesh, pos, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}});
}

struct FanCase {
    const char* name;
    int from;  // rim index, 0 for the centre
    int to;
    int facesRemoved;
    int edgesRemoved;
};

TEST(DecimatorCollapse, FanLosesOneFaceAtTheBoundaryAndTwoInside) {
    const FanCase cases[] = {
        {"boundary spoke", 0, 1, 1, 2},
        {"boundary spoke, other way", 1, 0, 1, 2},
        {"rim edge", 2, 3, 1, 2},
        {"interior spoke", 0, 3, 2, 3},
        {"interior spoke, other way", 3, 0, 2, 3},
    };
    for (const FanCase& k : cases) {
        SCOPED_TRACE(k.name);
        Mesh mesh;
        buildOpenFan(mesh);
        std::vector<Vector3> pos{{0, 0, 0}};
        for (const Vertex* v : test::vertexList(mesh)) {
            pos.push_back(v->position);
        }
        // vertexList is newest first: vertex i of the input is pos[6 - i].
        auto at = [&](int i) { return pos[static_cast<std::size_t>(6 - i)]; };
        HalfEdge* h = test::findHalfEdge(mesh, at(k.from), at(k.to));
        ASSERT_NE(h, nullptr);
        const Vector3 survivor = h->origin->position;
        Decimator d(mesh);
        d.faces = mesh.faceCount();
        d.buildQuadrics();
        d.buildQueue();
        ASSERT_TRUE(d.canCollapse(h));
        const int faces = mesh.faceCount();
        const int edges = mesh.edgeCount();
        Vertex* u = d.collapse(h);
        EXPECT_EQ(u->position, survivor);
        d.updateAround(u);
        d.release();
        EXPECT_EQ(faces - mesh.faceCount(), k.facesRemoved);
        EXPECT_EQ(d.faces, mesh.faceCount());
        EXPECT_EQ(edges - mesh.edgeCount(), k.edgesRemoved);
        EXPECT_EQ(mesh.vertexCount(), 5);
        EXPECT_MESH_VALID(mesh);
    }
}

// Reference legality: the common neighbours of the two ends may only be the third corners
// of the real faces on the edge, both faces must not share a third corner, and no face may
// have its two other sides on the boundary.
bool linkConditionHolds(const Mesh& mesh, const HalfEdge* h) {
    auto around = [](const Vertex* v) {
        std::multiset<const Vertex*> out;
        const HalfEdge* g = v->halfEdge;
        do {
            out.insert(g->twin->origin);
            g = g->twin->next;
        } while (g != v->halfEdge);
        return out;
    };
    const bool f1 = !mesh.isOutside(h->face);
    const bool f2 = !mesh.isOutside(h->twin->face);
    const Vertex* s = h->next->next->origin;
    const Vertex* x = h->twin->next->next->origin;
    if (f1 && f2 && s == x) {
        return false;
    }
    auto ear = [&](const HalfEdge* g) {
        return mesh.isOutside(g->next->twin->face) && mesh.isOutside(g->next->next->twin->face);
    };
    if ((f1 && ear(h)) || (f2 && ear(h->twin))) {
        return false;
    }
    const auto nu = around(h->origin);
    const auto nv = around(h->twin->origin);
    if (nu.count(h->twin->origin) != 1) {
        return false;
    }
    for (const Vertex* a : nu) {
        if (nv.count(a) != 0 && !((f1 && a == s) || (f2 && a == x))) {
            return false;
        }
    }
    return true;
}

TEST(DecimatorCollapse, LegalityMatchesTheLinkCondition) {
    for (const char* name : {"gv-octa.off", "gv-icosa.off", "gv-cone.off", "mesh_with_border.off"}) {
        SCOPED_TRACE(name);
        Mesh mesh;
        MeshFlags flags;
        ASSERT_TRUE(test::readSharedMesh(name, mesh, flags));
        Decimator d(mesh);
        d.buildQuadrics();
        for (const HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) {
            EXPECT_EQ(d.canCollapse(h), linkConditionHolds(mesh, h));
        }
        d.release();
    }
}

// Hubs: a flat disc of 48 spokes (the rim vertices ask their neighbours' fans) and a
// bipyramid over 40 rim vertices (two hubs, where marking the larger fan is shorter).
// Collapsing edge after edge grows the hubs; the legality must match the link condition on
// every edge after every collapse, and the largest fan reported must be the largest met.
TEST(DecimatorCollapse, LegalityMatchesTheLinkConditionAroundGrowingHubs) {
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
        Decimator d(mesh);
        d.faces = mesh.faceCount();
        d.buildQuadrics();
        d.buildQueue();
        int largestFan = 0;
        for (int step = 0; step < rim; ++step) {
            for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
                if (v->halfEdge == nullptr) {
                    continue;  // the disc leaves the bipyramid's second apex unused
                }
                int fan = 0;
                const HalfEdge* g = v->halfEdge;
                do {
                    ++fan;
                    g = g->twin->next;
                } while (g != v->halfEdge);
                largestFan = std::max(largestFan, fan);
            }
            HalfEdge* next = nullptr;
            for (HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) {
                const bool legal = linkConditionHolds(mesh, h);
                ASSERT_EQ(d.canCollapse(h), legal) << "step " << step;
                if (legal && next == nullptr) {
                    next = h;
                }
            }
            if (next == nullptr) {
                break;
            }
            d.updateAround(d.collapse(next));
        }
        d.release();
        EXPECT_MESH_VALID(mesh);
        EXPECT_EQ(d.stats().largestFan, largestFan);
    }
}

TEST(DecimatorCollapse, RefusesWhatWouldBreakTheSurface) {
    struct Case {
        const char* name;
        std::vector<Vector3> pos;
        std::vector<std::vector<int>> faces;
        int from;
        int to;
    };
    const Case cases[] = {
        // Two triangles glued along all three edges: both faces have the same third corner.
        {"same third corner", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}}, 0, 1},
        // A lone triangle: both other sides of the face lie on the boundary.
        {"lone triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, 0, 1},
        // The square's diagonal: each of its faces is an ear.
        {"ear on the first face", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}}, 2, 0},
        // Only the second face (0, 2, 3) is an ear; the first has a neighbour below.
        {"ear on the second face",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, -1, 0}},
         {{0, 1, 2}, {0, 2, 3}, {0, 4, 1}},
         2,
         0},
        // A bipyramid over the triangle 0, 1, 4: the equator edge 0-1 has the third corners
        // 2 and 3, and the other equator vertex 4 is a third common neighbour.
        {"third common neighbour",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}},
         {{0, 2, 1}, {0, 1, 3}, {1, 2, 4}, {1, 4, 3}, {0, 3, 4}, {0, 4, 2}},
         0,
         1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Mesh mesh;
        const MeshFlags flags = test::buildMesh(mesh, k.pos, k.faces);
        ASSERT_FALSE(hasFlag(flags, MeshFlags::BadBoundary));
        const HalfEdge* h = test::findHalfEdge(mesh, k.pos[static_cast<std::size_t>(k.from)] * 1.0,
                                               k.pos[static_cast<std::size_t>(k.to)] * 1.0);
        ASSERT_NE(h, nullptr);
        Decimator d(mesh);
        d.buildQuadrics();
        EXPECT_FALSE(d.canCollapse(h));
        EXPECT_FALSE(d.canCollapse(h->twin));
        d.release();
    }
}

TEST(DecimatorCollapse, RefusesAnEdgeDoubledByTessellation) {
    // Two quads glued along their whole outline form a regular closed mesh; cutting both
    // from corner 0 gives two distinct edges between corners 0 and 2. Collapsing one would
    // turn the other into an edge from a vertex to itself.
    Mesh mesh;
    const std::vector<Vector3> pos{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}};
    const MeshFlags flags = test::buildMesh(mesh, pos, {{0, 1, 2, 3}, {0, 3, 2, 1}});
    ASSERT_FALSE(hasFlag(flags, MeshFlags::BadBoundary));
    tessellateMesh(mesh);
    mesh.updateGeometry();
    ASSERT_MESH_VALID(mesh);
    Decimator d(mesh);
    d.buildQuadrics();
    int doubled = 0;
    for (const HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) {
        const bool joinsTheDiagonal = (h->origin->position == pos[0] && h->twin->origin->position == pos[2]) ||
                                      (h->origin->position == pos[2] && h->twin->origin->position == pos[0]);
        if (joinsTheDiagonal) {
            ++doubled;
            EXPECT_FALSE(d.canCollapse(h));
        }
    }
    d.release();
    EXPECT_EQ(doubled, 4);
}

TEST(DecimatorRun, TargetOutOfRangeLeavesTheMeshAlone) {
    for (int target : {3, 0, -5, 4, 9}) {
        SCOPED_TRACE(target);
        Mesh mesh;
        test::buildMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                        {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}});
        const std::string before = test::savedOff(mesh);
        Decimator d(mesh);
        d.run(target);
        EXPECT_EQ(test::savedOff(mesh), before);
        EXPECT_EQ(d.stats().collapses, 0);
        EXPECT_MESH_VALID(mesh);
    }
}

TEST(DecimatorRun, ReachesTheTargetAndPlacesVerticesOnEdgesOnly) {
    Mesh mesh;
    test::buildFlatGrid(mesh, 8);  // 128 faces, integer corners
    Decimator d(mesh);
    d.run(40);
    mesh.updateGeometry();
    EXPECT_MESH_VALID(mesh);
    EXPECT_LE(mesh.faceCount(), 40);
    EXPECT_GE(mesh.faceCount(), 39);  // one collapse removes at most two faces
    // Every survivor sits at a corner, or a midpoint of corners or of earlier midpoints:
    // its coordinates are multiples of a power of two, never arbitrary values.
    for (const Vertex* v : test::vertexList(mesh)) {
        for (double c : {v->position.x, v->position.y}) {
            EXPECT_EQ(std::ldexp(c, 20), std::floor(std::ldexp(c, 20))) << c;
        }
        EXPECT_EQ(v->position.z, 0.0);
    }
    // Boundary planes keep the square's outline: its four corners stay.
    for (const Vector3& corner : {Vector3(0, 0, 0), Vector3(8, 0, 0), Vector3(8, 8, 0), Vector3(0, 8, 0)}) {
        const auto verts = test::vertexList(mesh);
        EXPECT_TRUE(std::any_of(verts.begin(), verts.end(), [&](const Vertex* v) { return v->position == corner; }))
            << corner.x << " " << corner.y;
    }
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
    Decimator d(mesh);
    d.run(4);
    EXPECT_EQ(d.stats().collapses, 0);
    EXPECT_EQ(d.stats().refusals, 21);  // as many refusals in a row as there are candidates
    mesh.updateGeometry();
    EXPECT_EQ(test::savedOff(mesh), before);
    EXPECT_MESH_VALID(mesh);
}

TEST(DecimatorRun, RefusedEdgesSinkByTheirPenalty) {
    Mesh mesh;
    buildSevenVertexTorus(mesh);
    std::map<const HalfEdge*, double> initial;
    {
        Decimator probe(mesh);
        probe.buildQuadrics();
        probe.buildQueue();
        for (const HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) {
            initial.emplace(h, static_cast<const EdgeCandidate*>(h->work)->cost);
        }
        probe.release();
    }
    Decimator d(mesh);
    d.run(10);
    ASSERT_EQ(d.queuedCount(), 21);
    // Every refusal turned a cost c into 2 (|c| + 1); the refusals of the run account for
    // every candidate's final cost.
    std::int64_t penalties = 0;
    for (int i = 0; i < d.queuedCount(); ++i) {
        const EdgeCandidate* c = d.candidateInSlot(i);
        ASSERT_NE(c->halfEdge, nullptr);
        double cost = initial.at(c->halfEdge);
        int times = 0;
        while (cost < c->cost && times < 64) {
            cost = 2.0 * (std::fabs(cost) + 1.0);
            ++times;
        }
        EXPECT_EQ(cost, c->cost);
        penalties += times;
    }
    EXPECT_EQ(penalties, d.stats().refusals);
}

}  // namespace
}  // namespace tessary
