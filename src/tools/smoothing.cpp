/*
 * Smooths by moving each free vertex relative to the average of its neighbours, pass after pass.
 * The neighbour table is built once and serves every iteration, because only positions change. Two
 * position buffers trade places after each pass, and the polygons passed in are left as they were.
 */
#include "tools/smoothing.h"

#include <cstdint>

#include "tools/repair_edges.h"

namespace tessary {

namespace {

// Each vertex's neighbours, in the order of the edges, for the vertices that move.
struct Neighbours {
    // The neighbours of v are vertex[start[v] .. start[v + 1]), so `start` has one entry more than
    // there are vertices.
    std::vector<std::size_t> start;
    std::vector<int> vertex;
    std::vector<std::uint8_t> moves;
};

Neighbours neighboursOf(const RepairPolygons& polygons) {
    const EdgeUses edges(polygons);
    const std::size_t n = polygons.vertexCount();
    Neighbours nb;
    nb.moves.assign(n, 1);
    nb.start.assign(n + 1, 0);
    for (std::size_t e = 0; e < edges.edgeCount(); ++e) {
        // Taking only the first use lists each neighbour once per edge, however many faces share
        // it.
        const EdgeUse& use = edges.uses()[edges.edgeStart(e)];
        if (!edges.isManifold(e)) {
            nb.moves[static_cast<std::size_t>(use.low)] = 0;
            nb.moves[static_cast<std::size_t>(use.high)] = 0;
        }
        ++nb.start[static_cast<std::size_t>(use.low) + 1];
        ++nb.start[static_cast<std::size_t>(use.high) + 1];
    }
    // Running sums turn counts into offsets. Edges 0-1 and 0-2 give 0, 2, 1, 1 and then 0, 2, 3,
    // 4; the neighbours become 1, 2, 0, 0.
    for (std::size_t v = 0; v < n; ++v) {
        nb.start[v + 1] += nb.start[v];
    }
    nb.vertex.resize(nb.start[n]);
    // A separate write cursor per vertex, as advancing `start` itself would lose the ranges.
    std::vector<std::size_t> fill(nb.start.begin(), nb.start.end() - 1);
    for (std::size_t e = 0; e < edges.edgeCount(); ++e) {
        const EdgeUse& use = edges.uses()[edges.edgeStart(e)];
        nb.vertex[fill[static_cast<std::size_t>(use.low)]++] = use.high;
        nb.vertex[fill[static_cast<std::size_t>(use.high)]++] = use.low;
    }
    return nb;
}

// `to` must be another vector of the same size, or later vertices would average positions already
// moved.
void step(const Neighbours& nb, double factor, const std::vector<Vector3>& from, std::vector<Vector3>& to) {
    for (std::size_t v = 0; v < from.size(); ++v) {
        const std::size_t first = nb.start[v];
        const std::size_t count = nb.start[v + 1] - first;
        if (nb.moves[v] == 0 || count == 0) {
            // A resting vertex is copied too, since after the swap `to` is the current buffer.
            to[v] = from[v];
            continue;
        }
        Vector3 sum;
        for (std::size_t i = first; i < first + count; ++i) {
            sum = sum + from[static_cast<std::size_t>(nb.vertex[i])];
        }
        const Vector3 average = sum * (1.0 / static_cast<double>(count));
        // With the vertex at 0 and the average at 1, factor 0.5 gives 0.5, and -0.53 gives -0.53,
        // away from the average.
        to[v] = from[v] + (average - from[v]) * factor;
    }
}

}  // namespace

std::vector<Vector3> smoothedPositions(const RepairPolygons& polygons, SmoothingMethod method, int iterations,
                                       Progress& progress) {
    const Neighbours nb = neighboursOf(polygons);
    std::vector<Vector3> positions = polygons.positions;
    std::vector<Vector3> next(positions.size());
    progress.beginPhase(0.0, 1.0, static_cast<std::uint64_t>(iterations));
    for (int i = 0; i < iterations; ++i) {
        step(nb, kSmoothingLambda, positions, next);
        // After each swap `positions` holds the newest state, so the mu step starts from the
        // lambda step's result, and zero iterations return the input positions.
        positions.swap(next);
        if (method == SmoothingMethod::Taubin) {
            step(nb, kTaubinMu, positions, next);
            positions.swap(next);
        }
        progress.advance(static_cast<std::uint64_t>(i) + 1);
    }
    progress.endPhase();
    return positions;
}

}  // namespace tessary
