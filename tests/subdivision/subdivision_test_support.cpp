/*
 * Checks a subdivision step by counting: the mesh is walked before and after it, the first tally
 * goes through the scheme's formulas, and the second must match the outcome. Corners and used
 * vertices only feed the formulas and are not compared. The other helpers read a mesh without
 * changing it, for tests on positions and face sizes.
 */
#include "subdivision/subdivision_test_support.h"

#include <cmath>
#include <sstream>

#include "subdivision/subdivider.h"

namespace tessary::test {

MeshCounts countMesh(const Mesh& mesh) {
    MeshCounts c;
    for (const VertexId v : mesh.vertices()) {
        ++c.vertices;
        c.usedVertices += mesh.halfEdge(v).valid() ? 1 : 0;
    }
    for (const FaceId f : mesh.faces()) {
        (void)f;
        ++c.faces;
    }
    int halfEdges = 0;
    for (const HalfEdgeId h : mesh.halfEdges()) {
        ++halfEdges;
        if (Mesh::isOutside(mesh.face(h))) {
            // A boundary edge has one outside half-edge, so this counts it once.
            ++c.boundaryEdges;
        } else {
            ++c.corners;
        }
    }
    c.edges = halfEdges / 2;
    return c;
}

MeshCounts expectedCounts(SubdivisionScheme scheme, const MeshCounts& b) {
    MeshCounts e;
    switch (scheme) {
        case SubdivisionScheme::FourSplit:
        case SubdivisionScheme::Loop:
        case SubdivisionScheme::Butterfly:
            // One new vertex per edge, three inner edges per face: a tetrahedron's 4 vertices, 6
            // edges and 4 faces become 10, 24 and 16.
            e.vertices = b.vertices + b.edges;
            e.faces = 4 * b.faces;
            e.edges = 2 * b.edges + 3 * b.faces;
            e.boundaryEdges = 2 * b.boundaryEdges;
            break;
        case SubdivisionScheme::NineSplit:
        case SubdivisionScheme::PnSplit:
            // Two new vertices per edge, one per face: a tetrahedron gives 4 + 12 + 4 = 20.
            e.vertices = b.vertices + 2 * b.edges + b.faces;
            e.faces = 9 * b.faces;
            e.edges = 3 * b.edges + 9 * b.faces;
            e.boundaryEdges = 3 * b.boundaryEdges;
            break;
        case SubdivisionScheme::CatmullClark:
        case SubdivisionScheme::QuadSplit:
            // One new face per old corner: a cube's 24 corners give 24 faces and 2 * 12 + 24 = 48
            // edges.
            e.vertices = b.vertices + b.edges + b.faces;
            e.faces = b.corners;
            e.edges = 2 * b.edges + b.corners;
            e.boundaryEdges = 2 * b.boundaryEdges;
            break;
        case SubdivisionScheme::DooSabin:
            // A vertex without faces yields no face, hence usedVertices: a cube gives 6 + 12 + 8 =
            // 26 faces.
            e.vertices = b.corners;
            e.faces = b.faces + b.edges + b.usedVertices;
            e.edges = 4 * b.edges;
            e.boundaryEdges = 0;
            break;
    }
    return e;
}

// A failed ASSERT returns from this function only; the calling test runs on.
void subdivideChecked(Mesh& mesh, SubdivisionScheme scheme) {
    const MeshCounts before = countMesh(mesh);
    Subdivider subdivider;
    ASSERT_TRUE(subdivider.subdivide(mesh, scheme));
    ASSERT_MESH_VALID(mesh);
    const MeshCounts after = countMesh(mesh);
    const MeshCounts want = expectedCounts(scheme, before);
    const std::string name(schemeName(scheme));
    EXPECT_EQ(after.vertices, want.vertices) << name;
    EXPECT_EQ(after.faces, want.faces) << name;
    EXPECT_EQ(after.edges, want.edges) << name;
    EXPECT_EQ(after.boundaryEdges, want.boundaryEdges) << name;
}

std::vector<Vector3> positions(const Mesh& mesh) {
    std::vector<Vector3> out;
    for (const VertexId v : mesh.vertices()) {
        out.push_back(mesh.position(v));
    }
    return out;
}

bool hasVertexNear(const Mesh& mesh, const Vector3& p, double tolerance) {
    for (const VertexId v : mesh.vertices()) {
        const Vector3& q = mesh.position(v);
        // Inclusive, so a tolerance of 0 accepts an exact match.
        if (std::fabs(q.x - p.x) <= tolerance && std::fabs(q.y - p.y) <= tolerance &&
            std::fabs(q.z - p.z) <= tolerance) {
            return true;
        }
    }
    return false;
}

std::vector<int> faceSizeHistogram(const Mesh& mesh) {
    std::vector<int> sizes;
    for (const FaceId f : mesh.faces()) {
        std::size_t n = 0;
        for (const HalfEdgeId h : mesh.faceLoop(f)) {
            (void)h;
            ++n;
        }
        // Makes index n exist; without faces the result stays empty.
        if (sizes.size() <= n) {
            sizes.resize(n + 1, 0);
        }
        ++sizes[n];
    }
    return sizes;
}

std::string describePoint(const Vector3& v) {
    std::ostringstream s;
    // 17 significant digits tell any two different doubles apart.
    s.precision(17);
    s << '(' << v.x << ", " << v.y << ", " << v.z << ')';
    return s.str();
}

}  // namespace tessary::test
