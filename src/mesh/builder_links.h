#pragma once
// The last steps both mesh builders share, once the twins are paired: giving the corners
// without a twin their boundary half-edges, linking those into their loops, and checking
// that every vertex has one fan.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "mesh/light_parallel_for.h"
#include "mesh/mesh.h"
#include "mesh/parallel_for.h"
#include "mesh/progress.h"

namespace tessary {

// Corners come in blocks of this many; a block's boundary half-edges follow those of the
// blocks before it, so every core numbers its own.
inline constexpr std::size_t kBuilderCornersPerBlock = 65536;

// Per block of corners, how many corners without a twin come before it (one more entry, the
// whole count, at the end), counted on all cores: where each block's boundary half-edges
// start. countWithoutTwin(first, last) counts those among corners [first, last).
template <typename CountWithoutTwin>
std::vector<std::uint32_t> boundaryCornersBeforeBlocks(std::size_t corners, CountWithoutTwin countWithoutTwin) {
    const std::size_t blocks = (corners + kBuilderCornersPerBlock - 1) / kBuilderCornersPerBlock;
    std::vector<std::uint32_t> before(blocks + 1, 0);
    parallelFor(
        blocks,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) {
                const std::size_t last = std::min(corners, (k + 1) * kBuilderCornersPerBlock);
                before[k + 1] = static_cast<std::uint32_t>(countWithoutTwin(k * kBuilderCornersPerBlock, last));
            }
        },
        1);
    for (std::size_t k = 0; k < blocks; ++k) {
        before[k + 1] += before[k];
    }
    return before;
}

// Corner e gets its twin(e), or, where that is none, a new boundary half-edge from its end
// back to its start: block k's are numbered from corners + boundaryBefore[k] in corner
// order. Each adds one to outgoing[] of the vertex it leaves. Stops early on a cancel.
template <typename TwinOf>
void addBoundaryHalfEdges(Mesh& mesh, std::size_t corners, const std::vector<std::uint32_t>& boundaryBefore,
                          std::uint32_t* outgoing, const Progress& progress, TwinOf twinOf) {
    const std::size_t blocks = boundaryBefore.size() - 1;
    parallelFor(
        blocks,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end && !progress.cancelRequested(); ++k) {
                auto b = static_cast<std::uint32_t>(corners + boundaryBefore[k]);
                const std::size_t last = std::min(corners, (k + 1) * kBuilderCornersPerBlock);
                for (std::size_t e = k * kBuilderCornersPerBlock; e < last; ++e) {
                    const std::optional<std::uint32_t> t = twinOf(e);
                    const HalfEdgeId h(static_cast<std::uint32_t>(e));
                    if (!t) {
                        const VertexId to = mesh.origin(mesh.next(h));
                        const HalfEdgeId outside(b++);
                        mesh.setOrigin(outside, to);
                        mesh.setFace(outside, Mesh::kOutside);
                        mesh.linkTwins(h, outside);
                        std::atomic_ref<std::uint32_t>(outgoing[to.index()]).fetch_add(1, std::memory_order_relaxed);
                    } else {
                        mesh.setTwin(h, HalfEdgeId(*t));
                    }
                }
            }
        },
        1);
}

// Every boundary half-edge (those from `corners` on) links to the boundary half-edge that
// starts where it ends, found by turning around that vertex; the turn is bounded by the
// half-edges leaving the vertex (`outgoing`). previousCorner(e) is the half-edge of the same
// face whose `next` is corner e. Each turn reads only twins and faces, so the boundary
// half-edges are linked on all cores. False when some boundary half-edge finds none.
template <typename PreviousCorner>
bool linkBoundaries(Mesh& mesh, std::size_t corners, const std::uint32_t* outgoing, PreviousCorner previousCorner) {
    const auto halfEdges = static_cast<std::size_t>(mesh.halfEdgeCount());
    std::atomic<bool> ok{true};
    lightParallelFor(halfEdges - corners, [&](std::size_t begin, std::size_t end) {
        bool linkedAll = true;
        for (std::size_t i = corners + begin; i < corners + end; ++i) {
            const HalfEdgeId e(static_cast<std::uint32_t>(i));
            const HalfEdgeId t = mesh.twin(e);
            const std::uint32_t bound = outgoing[mesh.origin(t).index()] + 1;
            HalfEdgeId c = t;
            bool linked = false;
            for (std::uint32_t step = 0; step < bound; ++step) {
                c = mesh.twin(HalfEdgeId(previousCorner(c.index())));
                if (Mesh::isOutside(mesh.face(c))) {
                    mesh.setNext(e, c);
                    linked = true;
                    break;
                }
                if (c == t) {
                    break;
                }
            }
            linkedAll = linkedAll && linked;
        }
        if (!linkedAll) {
            ok.store(false, std::memory_order_relaxed);
        }
    });
    return ok.load();
}

// Every half-edge leaving a vertex must lie on the one orbit h -> h.twin.next from its
// half-edge, `outgoing[v]` of them; otherwise the vertex joins two or more separate fans.
bool verticesAreManifold(const Mesh& mesh, const std::uint32_t* outgoing, std::size_t vertexCount);

}  // namespace tessary
