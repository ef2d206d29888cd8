// The error metric and the candidate positions of decimation.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "tools/decimator.h"
#include "tools_test_support.h"

namespace tessary {
namespace {

// The second plane, z = 1, only enters through the sum, and adding quadrics adds squared
// distances. At (0, 3, 3) the first plane gives 2 + 2 - 1 = 3 and the second gives 2, hence 9 + 4.
TEST(Quadric, PlaneQuadricIsSquaredDistance) {
    Vector3 n(1.0, 2.0, 2.0);
    n.normalize();  // (1/3, 2/3, 2/3)
    const Quadric q = Quadric::fromPlane(n, Vector3(3.0, 0.0, 0.0));
    EXPECT_NEAR(q.evaluate(Vector3(3.0, 0.0, 0.0)), 0.0, 1e-12);
    EXPECT_NEAR(q.evaluate(Vector3(0.0, 3.0, 0.0)), 1.0, 1e-12);    // n·p - 1 = 1
    EXPECT_NEAR(q.evaluate(Vector3(1.0, -1.0, 5.0)), 4.0, 1e-12);   // (1/3 - 2/3 + 10/3 - 1)²
    const Quadric sum = q + Quadric::fromPlane(Vector3(0.0, 0.0, 1.0), Vector3(0.0, 0.0, 1.0));
    EXPECT_NEAR(sum.evaluate(Vector3(0.0, 3.0, 3.0)), 9.0 + 4.0, 1e-12);
}

// The edge of the flat two-triangle square whose ends are the given corners.
EdgeCandidate* candidateBetween(const Mesh& mesh, const Vector3& a, const Vector3& b) {
    // Gives null when no half-edge runs from a to b. The cast of `work` is unchecked, so the
    // callers run buildQueue first.
    HalfEdge* h = test::findHalfEdge(mesh, a, b);
    return h == nullptr ? nullptr : static_cast<EdgeCandidate*>(h->work);
}

TEST(EdgeCandidate, FlatSquareCostsComeFromItsBoundaryPlanes) {
    Mesh mesh;
    test::buildMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    Decimator d(mesh);
    d.buildQuadrics();
    d.buildQueue();
    const EdgeCandidate* side = candidateBetween(mesh, {0, 0, 0}, {1, 0, 0});
    const EdgeCandidate* diagonal = candidateBetween(mesh, {0, 0, 0}, {1, 1, 0});
    ASSERT_NE(side, nullptr);
    ASSERT_NE(diagonal, nullptr);
    // One end of the side lies on the planes x = 0 and y = 0, the other on x = 1 and y = 0, so the
    // summed error along it is x² + (x - 1)²: 0.5 at the midpoint against 1 at either end. The
    // diagonal's ends bring in all four boundary planes, giving 4 · 0.25 = 1 at its midpoint
    // against 2 at the ends.
    EXPECT_EQ(side->cost, 0.5);
    EXPECT_EQ(side->position, Vector3(0.5, 0.0, 0.0));
    EXPECT_EQ(diagonal->cost, 1.0);
    EXPECT_EQ(diagonal->position, Vector3(0.5, 0.5, 0.0));
    for (int i = 0; i < d.queuedCount(); ++i) {
        EXPECT_GT(d.keyInSlot(i), 0.0);
    }
    EXPECT_EQ(d.keyInSlot(0), 0.5);  // a side, never the diagonal, is cheapest
    d.release();
    EXPECT_MESH_VALID(mesh);
}

TEST(EdgeCandidate, InteriorEdgeOfAFlatRegionCostsNothing) {
    Mesh mesh;
    test::buildFlatGrid(mesh, 4);
    Decimator d(mesh);
    d.buildQuadrics();
    d.buildQueue();
    // Both ends lie off the grid's border, so no boundary plane adds to the error along this edge.
    const EdgeCandidate* inner = candidateBetween(mesh, {1, 1, 0}, {2, 2, 0});
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->cost, 0.0);
    EXPECT_EQ(inner->position, Vector3(1.5, 1.5, 0.0));  // all three equal: the midpoint
    EXPECT_EQ(d.keyInSlot(0), 0.0);
    d.release();
}

// Two vertices sharing one hand-made quadric, to pin the order of the three positions.
struct TwoEnds {
    Vertex u;
    Vertex v;
    HalfEdge h;
    HalfEdge r;
    Quadric q;
    EdgeCandidate c;

    // Both vertices point at the same q, so the candidate sums it twice. The pointers refer to
    // this object's own fields, and a copy would still point into its source.
    explicit TwoEnds(const Quadric& quadric) : q(quadric) {
        u.position = Vector3(0.0, 0.0, 0.0);
        v.position = Vector3(1.0, 0.0, 0.0);
        h.origin = &u;
        r.origin = &v;
        h.twin = &r;
        r.twin = &h;
        u.work = &q;
        v.work = &q;
        c.halfEdge = &h;
    }
};

TEST(EdgeCandidate, PositionTieBreaks) {
    struct Case {
        const char* name;
        double xx, bx, c;  // Q(x) = xx·x² + 2·bx·x + c along the edge (u at 0, v at 1)
        Vector3 position;
        double cost;
    };
    // These coefficients are exact in binary, so ties are true ties and EXPECT_EQ holds. The
    // second row gives -0.25 at both ends and 0 between them; the third gives 0, -0.5 and -1.
    const Case cases[] = {
        {"all equal: midpoint", 0.0, 0.0, 0.0, {0.5, 0.0, 0.0}, 0.0},
        {"ends equal and lower: first end", -1.0, 0.5, -0.25, {0.0, 0.0, 0.0}, -0.25},
        {"second end strictly lowest", 0.0, -0.5, 0.0, {1.0, 0.0, 0.0}, -1.0},
        {"first end strictly lowest", 0.0, 0.5, 0.0, {0.0, 0.0, 0.0}, 0.0},
        {"midpoint strictly lowest", 1.0, -0.5, 0.25, {0.5, 0.0, 0.0}, 0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each end carries half of Q, so the candidate sees Q itself.
        Quadric half;
        half.a[0] = k.xx / 2;
        half.b = Vector3(k.bx / 2, 0.0, 0.0);
        half.c = k.c / 2;
        TwoEnds e(half);
        e.c.update();
        EXPECT_EQ(e.c.position, k.position);
        EXPECT_EQ(e.c.cost, k.cost);
        // q is declared after u and v and so is destroyed before them; clearing `work` first
        // leaves neither vertex pointing at a dead quadric.
        e.u.work = e.v.work = nullptr;
    }
}

// No half-edge is set here, which makes the candidate dead. Slot 0 of the queue holds the smallest
// key, so -2000 sorts it ahead of the other costs in these tests.
TEST(EdgeCandidate, DeadCandidateRisesAndKeepsItsPosition) {
    EdgeCandidate c;
    c.position = Vector3(1.0, 2.0, 3.0);
    c.cost = 7.0;
    c.update();
    EXPECT_EQ(c.cost, -2000.0);
    EXPECT_EQ(c.position, Vector3(1.0, 2.0, 3.0));
}

}  // namespace
}  // namespace tessary
