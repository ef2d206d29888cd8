#pragma once
// Where each face's new records start when a step rebuilds on all cores. Faces are rebuilt
// newest first and append their records, so each face's first handles are sums of the
// counts of the faces after it, taken from the last face down and starting after the old
// records: the same handles a face-by-face rebuild hands out.

#include <array>
#include <cstdint>
#include <vector>

namespace tessary {

struct RebuildHandles {
    std::vector<std::uint32_t> vertexBase;
    std::vector<std::uint32_t> halfEdgeBase;
    std::vector<std::uint32_t> faceBase;
    // The record counts once the rebuild is done.
    std::uint32_t vertices = 0;
    std::uint32_t halfEdges = 0;
    std::uint32_t faces = 0;
};

// `counts(f)` gives the vertices, half-edges and faces that old face f makes.
template <typename Counts>
RebuildHandles handlesInRebuildOrder(std::uint32_t oldFaces, std::uint32_t oldVertices, std::uint32_t oldHalfEdges,
                                     Counts counts) {
    RebuildHandles h;
    h.vertexBase.resize(oldFaces);
    h.halfEdgeBase.resize(oldFaces);
    h.faceBase.resize(oldFaces);
    h.vertices = oldVertices;
    h.halfEdges = oldHalfEdges;
    h.faces = oldFaces;
    for (std::uint32_t f = oldFaces; f-- > 0;) {
        h.vertexBase[f] = h.vertices;
        h.halfEdgeBase[f] = h.halfEdges;
        h.faceBase[f] = h.faces;
        const std::array<std::uint32_t, 3> made = counts(f);
        h.vertices += made[0];
        h.halfEdges += made[1];
        h.faces += made[2];
    }
    return h;
}

}  // namespace tessary
