/*
 * Builds a flat edge table by one of two routes and classes each edge by the number and direction
 * of its sides. The twin route passes twice over fixed blocks: the first pass counts, a running
 * sum turns the counts into write offsets, and the second fills arrays that are already at full
 * size. The polygon route reads no twins; it sorts corner records by vertex pair, which brings the
 * sides of one edge together. Both leave `start` one entry longer than `from`, as reading a side
 * range needs.
 */
#include "tools/mesh_edge_table.h"

#include <algorithm>

#include "mesh/parallel_for.h"

namespace tessary {

namespace {

// One edge per twin pair, from the lower-numbered half-edge of the two, in half-edge order.
// Fixed blocks count their edges and sides, then fill their part of the table, so the table
// is the same on any number of cores.
EdgeTable edgesFromTwins(const Mesh& mesh, Progress& progress) {
    constexpr std::size_t kHalfEdgesPerBlock = 65536;
    const auto count = static_cast<std::size_t>(mesh.halfEdgeCount());
    const std::size_t blocks = (count + kHalfEdgesPerBlock - 1) / kHalfEdgesPerBlock;
    // A half-edge without a twin owns its edge. Of twins 4 and 9, 4 owns the edge and 9 does not.
    // Both passes must use this same test, or the second would write outside the range counted for
    // its block.
    const auto ownsEdge = [&mesh](std::uint32_t i) {
        const HalfEdgeId o = mesh.twin(HalfEdgeId(i));
        return !mesh.isRemoved(HalfEdgeId(i)) && !(o.valid() && o.index() < i);
    };
    const auto blockEnd = [&](std::size_t k) { return std::min(count, (k + 1) * kHalfEdgesPerBlock); };
    progress.beginPhase(0.0, 0.3, 2);
    // Edges and sides before each block.
    std::vector<std::uint32_t> edgesBefore(blocks + 1, 0);
    std::vector<std::uint32_t> sidesBefore(blocks + 1, 0);
    parallelFor(
        blocks,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) {
                std::uint32_t edges = 0;
                std::uint32_t sides = 0;
                for (auto i = static_cast<std::uint32_t>(k * kHalfEdgesPerBlock); i < blockEnd(k); ++i) {
                    if (ownsEdge(i)) {
                        ++edges;
                        // The twin may be invalid here, which isFaceSide answers with false. An
                        // edge with no face on either side still counts as an edge, with 0 sides.
                        sides += (isFaceSide(mesh, HalfEdgeId(i)) ? 1U : 0U) +
                                 (isFaceSide(mesh, mesh.twin(HalfEdgeId(i))) ? 1U : 0U);
                    }
                }
                // Stored one slot up, so that slot 0 stays 0 for the running sum.
                edgesBefore[k + 1] = edges;
                sidesBefore[k + 1] = sides;
            }
        },
        1);
    // Counts 5, 3, 4 stand as 0, 5, 3, 4 and become 0, 5, 8, 12: block 1 fills edges 5 to 7, and
    // the last entry is the table's size.
    for (std::size_t k = 0; k < blocks; ++k) {
        edgesBefore[k + 1] += edgesBefore[k];
        sidesBefore[k + 1] += sidesBefore[k];
    }
    progress.advance(1);
    EdgeTable t;
    t.from.resize(edgesBefore[blocks]);
    t.to.resize(edgesBefore[blocks]);
    t.start.resize(edgesBefore[blocks] + 1, 0);
    t.sides.resize(sidesBefore[blocks]);
    parallelFor(
        blocks,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) {
                std::uint32_t e = edgesBefore[k];
                std::uint32_t side = sidesBefore[k];
                for (auto i = static_cast<std::uint32_t>(k * kHalfEdgesPerBlock); i < blockEnd(k); ++i) {
                    if (!ownsEdge(i)) {
                        continue;
                    }
                    const HalfEdgeId h(i);
                    const HalfEdgeId o = mesh.twin(h);
                    t.from[e] = mesh.origin(h);
                    // Without a twin, the far end is the origin of the next half-edge in the loop.
                    t.to[e] = o.valid() ? mesh.origin(o) : mesh.origin(mesh.next(h));
                    for (const HalfEdgeId s : {h, o}) {
                        if (isFaceSide(mesh, s)) {
                            t.sides[side++] = s;
                        }
                    }
                    // Writes the end of this edge's range, which is also the start of the next
                    // edge's, even when that edge belongs to the next block. Only start[0] comes
                    // from the resize.
                    t.start[++e] = side;
                }
            }
        },
        1);
    progress.endPhase();
    return t;
}

// One edge per pair of vertices that some face runs between, from the faces' corner loops.
EdgeTable edgesFromPolygons(const Mesh& mesh, Progress& progress) {
    struct Corner {
        std::uint64_t key;  // the two vertices, lower first
        HalfEdgeId side;
    };
    std::vector<Corner> corners;
    corners.reserve(static_cast<std::size_t>(mesh.halfEdgeCount()));
    const auto faces = static_cast<std::uint32_t>(mesh.faceCount());
    progress.beginPhase(0.0, 0.15, faces);
    for (std::uint32_t j = 0; j < faces; ++j) {
        for (const HalfEdgeId h : mesh.faceLoop(FaceId(j))) {
            const std::uint32_t a = mesh.origin(h).index();
            const std::uint32_t b = mesh.origin(mesh.next(h)).index();
            // Vertices 7 and 3 give 3 in the high half and 7 in the low half, whichever way the
            // face runs, so opposite sides share a key. The lower index must be widened before the
            // shift.
            corners.push_back({(std::uint64_t{std::min(a, b)} << 32) | std::max(a, b), h});
        }
        progress.advance(j);
    }
    progress.endPhase();
    progress.beginPhase(0.15, 0.3, 1);
    // std::sort is not stable, so equal keys need the half-edge index to give the sides a fixed
    // order.
    std::sort(corners.begin(), corners.end(), [](const Corner& x, const Corner& y) {
        return x.key != y.key ? x.key < y.key : x.side.index() < y.side.index();
    });
    progress.endPhase();
    EdgeTable t;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // A new key closes the edge before it. Keys A, A, B push 2 on reaching B and 3 after the
        // loop, so `start` is 0, 2, 3.
        if (i == 0 || corners[i].key != corners[i - 1].key) {
            if (i != 0) {
                t.start.push_back(static_cast<std::uint32_t>(t.sides.size()));
            }
            t.from.emplace_back(static_cast<std::uint32_t>(corners[i].key >> 32));
            t.to.emplace_back(static_cast<std::uint32_t>(corners[i].key & 0xffffffffU));
        }
        t.sides.push_back(corners[i].side);
    }
    // An empty mesh skips this and keeps the single 0, which matches a table of size 0.
    if (!corners.empty()) {
        t.start.push_back(static_cast<std::uint32_t>(t.sides.size()));
    }
    return t;
}

EdgeKind kindOf(const Mesh& mesh, const EdgeTable& t, std::size_t e) {
    const std::uint32_t n = t.sideCount(e);
    if (n == 0) {
        return EdgeKind::Unused;
    }
    if (n == 1) {
        return EdgeKind::Boundary;
    }
    if (n >= 3) {
        return EdgeKind::NonManifold;
    }
    // Sides leaving the same vertex run the same way. On edge 3-7, origins 3 and 7 make it
    // Interior, 3 and 3 Misoriented.
    const HalfEdgeId a = t.sides[t.start[e]];
    const HalfEdgeId b = t.sides[t.start[e] + 1];
    return mesh.origin(a) == mesh.origin(b) ? EdgeKind::Misoriented : EdgeKind::Interior;
}

}  // namespace

// Validity is tested first because callers pass twins that may not exist.
bool isFaceSide(const Mesh& mesh, HalfEdgeId h) {
    return h.valid() && !mesh.isRemoved(h) && !Mesh::isOutside(mesh.face(h));
}

EdgeTable edgeTable(const Mesh& mesh, EdgeSource source, Progress& progress) {
    return source == EdgeSource::Twins ? edgesFromTwins(mesh, progress) : edgesFromPolygons(mesh, progress);
}

std::vector<EdgeKind> edgeKinds(const Mesh& mesh, const EdgeTable& t) {
    std::vector<EdgeKind> kinds(t.size());
    parallelFor(t.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t e = begin; e < end; ++e) {
            kinds[e] = kindOf(mesh, t, e);
        }
    });
    return kinds;
}

}  // namespace tessary
