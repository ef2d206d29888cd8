#pragma once
// What the rebuilds on all cores share: where each face's new records start, which half-edge
// of a pair holds the edge's side data, and the run of the faces in blocks.
//
// Faces are rebuilt newest first and append their records, so each face's first handles are
// sums of the counts of the faces after it, taken from the last face down and starting after
// the old records: the same handles a face-by-face rebuild hands out.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/parallel_for.h"
#include "mesh/progress.h"
#include "subdivision/side_array.h"

namespace tessary {

// An edge's side data lives at the half-edge of its pair with the higher index: the one a
// newest-first walk meets first.
inline HalfEdgeId edgeSlot(const Mesh& mesh, HalfEdgeId h) {
    return HalfEdgeId(std::max(h.index(), mesh.twin(h).index()));
}

struct RebuildHandles {
    FaceSide<std::uint32_t> vertexBase;
    FaceSide<std::uint32_t> halfEdgeBase;
    FaceSide<std::uint32_t> faceBase;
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
    for (std::uint32_t i = oldFaces; i-- > 0;) {
        const FaceId f(i);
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

// Runs chunk(begin, end) over the old faces in a few dozen blocks, each on all cores, so
// that the bar (the phase from `phaseBegin` to `phaseEnd`) moves and a cancel is seen.
template <typename Chunk>
void rebuildInBlocks(Progress& progress, std::uint32_t faces, std::size_t minBlock, std::size_t blocks,
                     double phaseBegin, double phaseEnd, Chunk chunk) {
    const std::size_t block = std::max<std::size_t>(minBlock, faces / blocks);
    progress.beginPhase(phaseBegin, phaseEnd, faces);
    for (std::size_t blockBegin = 0; blockBegin < faces; blockBegin += block) {
        const std::size_t blockEnd = std::min<std::size_t>(faces, blockBegin + block);
        parallelFor(
            blockEnd - blockBegin,
            [&](std::size_t begin, std::size_t end) { chunk(blockBegin + begin, blockBegin + end); }, 512);
        progress.advance(blockEnd);
    }
}

}  // namespace tessary
