#pragma once
// The last steps both mesh builders share, once the twins are paired: linking the boundary
// half-edges into their loops, and checking that every vertex has one fan.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "mesh/light_parallel_for.h"
#include "mesh/mesh.h"

namespace tessary {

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
