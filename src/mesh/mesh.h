#pragma once
// The half-edge mesh: three intrusive doubly linked lists of records, newest first, plus the
// one `outside` face that every boundary half-edge names. List order is the reverse of
// creation order and shows in written files, so every algorithm inserts at the head.
//
// Ownership: the mesh owns every record in its lists and deletes them in clear() and in its
// destructor. A record taken out with a remove operation belongs to the caller.

#include "mesh/half_edge.h"
#include "mesh/progress.h"
#include "mesh/vector3.h"

namespace tessary {

class Mesh {
public:
    Face* faces = nullptr;
    Vertex* vertices = nullptr;
    HalfEdge* halfEdges = nullptr;
    Face outside;
    int numFaces = 0;
    int numVertices = 0;
    int numHalfEdges = 0;
    Vector3 boundsMin{-1.0, -1.0, -1.0};
    Vector3 boundsMax{1.0, 1.0, 1.0};
    Vector3 positionSum;

    Mesh() = default;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh();

    // Deletes every record and resets counts and bounds; `outside` is left as it is.
    void clear();
    // True when all three lists are empty (the counts are not consulted).
    bool isEmpty() const;

    // Insert at the head of the matching list and count the record.
    void addVertex(Vertex* r);
    void addFace(Face* r);
    void addHalfEdge(HalfEdge* r);
    // Unlink and uncount; the record is not deleted.
    void removeVertex(Vertex* r);
    void removeFace(Face* r);
    void removeHalfEdge(HalfEdge* r);

    int faceCount() const { return numFaces; }
    int vertexCount() const { return numVertices; }
    int halfEdgeCount() const { return numHalfEdges; }
    // The edge count shown to users: half-edges / 2, rounded towards zero.
    int edgeCount() const { return numHalfEdges / 2; }

    bool isOutside(const Face* f) const { return f == &outside; }

    // Derived geometry (mesh_geometry.cpp). Each is a few linear passes, without allocation.
    void recount();
    void computeFaceNormals();
    void computeVertexNormals();
    // Bounds start from the newest vertex; an empty vertex list keeps the previous bounds.
    void computeBounds();
    // recount, face normals, vertex normals, bounds — in that order. A check point of
    // `progress` between records; a cancel leaves normals and bounds half refreshed.
    void updateGeometry(Progress& progress = noProgress());
    // The plain average of the vertex positions; not a number for a mesh without vertices.
    Vector3 centroid() const;
    // Faces whose loop closes after three steps.
    int triangleCount() const;
};

}  // namespace tessary
