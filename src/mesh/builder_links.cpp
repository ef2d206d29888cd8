/*
 * Tests in parallel that the half-edges leaving each vertex form a single fan, stopping early once
 * a vertex fails. Boundary half-edges must already be linked, since the walk follows them too.
 */
#include "mesh/builder_links.h"

namespace tessary {

namespace {

bool vertexIsManifold(const Mesh& mesh, VertexId v, std::uint32_t expected) {
    const HalfEdgeId start = mesh.halfEdge(v);
    if (!start.valid()) {
        return true;
    }
    std::uint32_t steps = 0;
    HalfEdgeId h = start;
    do {
        const HalfEdgeId t = mesh.twin(h);
        // The step limit ends a walk that never returns to `start`.
        if (!t.valid() || !mesh.next(t).valid() || steps >= expected) {
            return false;
        }
        h = mesh.next(t);
        ++steps;
    } while (h != start);
    // Two fans of 6 and 4 half-edges fail: the walk returns after 6, not 10.
    return steps == expected;
}

}  // namespace

bool verticesAreManifold(const Mesh& mesh, const std::uint32_t* outgoing, std::size_t vertexCount) {
    std::atomic<bool> manifold{true};
    lightParallelFor(vertexCount, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end && manifold.load(std::memory_order_relaxed); ++i) {
            if (!vertexIsManifold(mesh, VertexId(static_cast<std::uint32_t>(i)), outgoing[i])) {
                manifold.store(false, std::memory_order_relaxed);
            }
        }
    });
    return manifold.load();
}

}  // namespace tessary
