/*
 * Counts the records of a mesh, predicts the counts after one step of a scheme, and holds a real
 * step to the prediction. subdivideChecked joins the parts: it counts first, because the step
 * changes the mesh in place, then subdivides, validates, counts again and compares. The remaining
 * helpers read positions and face sizes out of a mesh and print a point for failure messages.
 */
#include "subdivision/subdivision_test_support.h"

#include <cmath>
#include <sstream>

#include "subdivision/subdivider.h"

namespace tessary::test {

// Relies on each edge owning two half-edges, the one along a hole included, so edges is half the
// total. A single triangle has 6 half-edges: 3 inside (corners) and 3 outside (boundaryEdges),
// which gives 3 edges.
MeshCounts countMesh(const Mesh& mesh) {
    MeshCounts c;
    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        ++c.vertices;
        if (v->halfEdge != nullptr) {
            ++c.usedVertices;
        }
    }
    for (const Face* f = mesh.faces; f != nullptr; f = f->listNext) {
        ++c.faces;
    }
    int halfEdges = 0;
    for (const HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) {
        ++halfEdges;
        if (mesh.isOutside(h->face)) {
            ++c.boundaryEdges;
        } else {
            ++c.corners;
        }
    }
    c.edges = halfEdges / 2;
    return c;
}

MeshCounts countMesh(const CompactMesh& mesh) {
    MeshCounts c;
    for (VertexId v : mesh.vertices()) {
        ++c.vertices;
        if (mesh.halfEdge(v).valid()) {
            ++c.usedVertices;
        }
    }
    c.faces = mesh.faceCount();
    for (HalfEdgeId h : mesh.halfEdges()) {
        if (CompactMesh::isOutside(mesh.face(h))) {
            ++c.boundaryEdges;
        } else {
            ++c.corners;
        }
    }
    c.edges = mesh.halfEdgeCount() / 2;
    return c;
}

// Leaves corners and usedVertices of the result unset; subdivideChecked does not compare them.
MeshCounts expectedCounts(SubdivisionScheme scheme, const MeshCounts& b) {
    MeshCounts e;
    switch (scheme) {
        case SubdivisionScheme::FourSplit:
        case SubdivisionScheme::Loop:
        case SubdivisionScheme::Butterfly:
            // One new vertex per edge; each edge becomes two and each face gains three inner ones.
            // A tetrahedron (4 vertices, 6 edges, 4 faces) becomes 10, 24 and 16.
            e.vertices = b.vertices + b.edges;
            e.faces = 4 * b.faces;
            e.edges = 2 * b.edges + 3 * b.faces;
            e.boundaryEdges = 2 * b.boundaryEdges;
            break;
        case SubdivisionScheme::NineSplit:
        case SubdivisionScheme::PnSplit:
            // Two new vertices per edge and one per face. The tetrahedron becomes 20 vertices, 54
            // edges and 36 faces.
            e.vertices = b.vertices + 2 * b.edges + b.faces;
            e.faces = 9 * b.faces;
            e.edges = 3 * b.edges + 9 * b.faces;
            e.boundaryEdges = 3 * b.boundaryEdges;
            break;
        case SubdivisionScheme::CatmullClark:
        case SubdivisionScheme::QuadSplit:
            // Each corner yields one quad and each face one spoke per corner. A cube (8 vertices,
            // 12 edges, 6 faces, 24 corners) becomes 26 vertices, 48 edges and 24 faces.
            e.vertices = b.vertices + b.edges + b.faces;
            e.faces = b.corners;
            e.edges = 2 * b.edges + b.corners;
            e.boundaryEdges = 2 * b.boundaryEdges;
            break;
        case SubdivisionScheme::DooSabin:
            e.vertices = b.corners;
            // Old faces, edges and vertices each give one face, so a cube gets 6 + 12 + 8 = 26. A
            // vertex without a half-edge gives none, hence usedVertices.
            e.faces = b.faces + b.edges + b.usedVertices;
            e.edges = 4 * b.edges;
            e.boundaryEdges = 0;
            break;
    }
    return e;
}

void subdivideChecked(Mesh& mesh, SubdivisionScheme scheme) {
    const MeshCounts before = countMesh(mesh);
    Subdivider subdivider;
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(subdivider.subdivide(&mesh, static_cast<int>(scheme)));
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
    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        out.push_back(v->position);
    }
    return out;
}

bool hasVertexNear(const Mesh& mesh, const Vector3& p, double tolerance) {
    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        // Compares axis by axis, so the tolerance spans a box, and 0.0 demands equal coordinates.
        if (std::fabs(v->position.x - p.x) <= tolerance && std::fabs(v->position.y - p.y) <= tolerance &&
            std::fabs(v->position.z - p.z) <= tolerance) {
            return true;
        }
    }
    return false;
}

std::vector<int> faceSizeHistogram(const Mesh& mesh) {
    std::vector<int> sizes;
    for (const Face* f = mesh.faces; f != nullptr; f = f->listNext) {
        std::size_t n = 0;
        const HalfEdge* h = f->halfEdge;
        do {
            ++n;
            h = h->next;
        } while (h != f->halfEdge);
        // The index is the face size; growing keeps earlier tallies. Two triangles and a quad give
        // {0, 0, 0, 2, 1}.
        if (sizes.size() <= n) {
            sizes.resize(n + 1, 0);
        }
        ++sizes[n];
    }
    return sizes;
}

std::string describe(const Vector3& v) {
    std::ostringstream s;
    // 17 significant digits tell any two different doubles apart.
    s.precision(17);
    s << '(' << v.x << ", " << v.y << ", " << v.z << ')';
    return s.str();
}

}  // namespace tessary::test
