/*
 * Hands over the list heads and totals, then redirects the half-edges that point at the old
 * owner's outside face.
 */
#include "mesh/mesh_transfer.h"

namespace tessary {

void moveMeshInto(Mesh& from, Mesh& to) {
    // Without this, clearing the target would delete the very records to be moved.
    if (&from == &to) {
        return;
    }
    to.clear();
    to.faces = from.faces;
    to.vertices = from.vertices;
    to.halfEdges = from.halfEdges;
    to.numFaces = from.numFaces;
    to.numVertices = from.numVertices;
    to.numHalfEdges = from.numHalfEdges;
    to.boundsMin = from.boundsMin;
    to.boundsMax = from.boundsMax;
    to.positionSum = from.positionSum;
    // The outside face is a member, not a record: its address changes with the owner.
    to.outside.halfEdge = from.outside.halfEdge;
    to.outside.normal = from.outside.normal;
    for (HalfEdge* h = to.halfEdges; h != nullptr; h = h->listNext) {
        if (h->face == &from.outside) {
            h->face = &to.outside;
        }
    }
    // The heads must be dropped before clear, which would otherwise delete records that `to` now
    // owns.
    from.faces = nullptr;
    from.vertices = nullptr;
    from.halfEdges = nullptr;
    from.outside.halfEdge = nullptr;
    from.clear();
}

}  // namespace tessary
