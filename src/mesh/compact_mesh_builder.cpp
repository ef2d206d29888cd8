#include "mesh/compact_mesh_builder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessary {

namespace {

// The half-edge of the same face whose `next` is corner e.
std::uint32_t previousCorner(const CornerTable& table, std::size_t e) {
    const int j = table.faceOf[e];
    const std::int64_t first = table.faceStart[j];
    const std::int64_t n = table.faceStart[j + 1] - first;
    const std::int64_t k = static_cast<std::int64_t>(e) - first;
    // Adding n - 1 instead of subtracting 1 keeps the remainder from going negative. In a face of
    // 4 corners starting at 6, corner 6 gives (0 + 3) % 4 = 3, so corner 9.
    return static_cast<std::uint32_t>(first + (k + n - 1) % n);
}

// Every boundary half-edge, newest first, links to the boundary half-edge that starts where
// it ends, found by turning around that vertex; the turn is bounded by the half-edges
// leaving the vertex. False when some boundary half-edge finds none.
bool linkBoundaries(CompactMesh& mesh, const CornerTable& table, const std::vector<std::uint32_t>& outgoing) {
    const std::size_t corners = table.faceOf.size();
    bool ok = true;
    for (HalfEdgeId e : mesh.halfEdges()) {
        if (e.index() < corners) {
            break;  // the face half-edges come after every boundary one
        }
        const HalfEdgeId t = mesh.twin(e);
        const std::uint32_t bound = outgoing[mesh.origin(t).index()] + 1;
        HalfEdgeId c = t;
        bool linked = false;
        for (std::uint32_t step = 0; step < bound; ++step) {
            c = mesh.twin(HalfEdgeId(previousCorner(table, c.index())));
            if (CompactMesh::isOutside(mesh.face(c))) {
                mesh.setNext(e, c);
                linked = true;
                break;
            }
            if (c == t) {
                break;
            }
        }
        ok = ok && linked;
    }
    return ok;
}

// Every half-edge leaving a vertex must lie on the one orbit h -> h.twin.next from its
// half-edge; otherwise the vertex joins two or more separate fans.
bool verticesAreManifold(const CompactMesh& mesh, const std::vector<std::uint32_t>& outgoing) {
    for (VertexId v : mesh.vertices()) {
        const HalfEdgeId start = mesh.halfEdge(v);
        if (!start.valid()) {
            continue;
        }
        const std::uint32_t expected = outgoing[v.index()];
        std::uint32_t steps = 0;
        HalfEdgeId h = start;
        do {
            const HalfEdgeId t = mesh.twin(h);
            if (!t.valid() || !mesh.next(t).valid() || steps >= expected) {
                return false;
            }
            h = mesh.next(t);
            ++steps;
        } while (h != start);
        if (steps != expected) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool buildCompactMesh(int vertexCount, const float* coords, int faceCount, const int* counts,
                      const int* const* indices, OffFormat format, CompactMesh& mesh, MeshFlags& flags,
                      TwinSearch search) {
    return buildCompactMesh(vertexCount, coords, faceCount, counts, indices, format, mesh, flags, noProgress(),
                            search);
}

bool buildCompactMesh(int vertexCount, const float* coords, int faceCount, const int* counts,
                      const int* const* indices, OffFormat format, CompactMesh& mesh, MeshFlags& flags,
                      Progress& progress, TwinSearch search) {
    // Four phases of about equal cost: the plan, the twins, the records, the boundary.
    const double from = progress.fraction();
    const double share = (1.0 - from) / 4.0;
    progress.beginPhase(from, from + share, 1);
    BuildPlan plan;
    if (!planBuild(vertexCount, faceCount, counts, indices, plan)) {
        return false;
    }
    progress.endPhase();
    progress.beginPhase(from + share, from + 2 * share, 1);
    flags = plan.flags;
    const CornerTable& table = plan.table;
    const std::size_t corners = table.faceOf.size();
    const CornerTwins twins =
        pairCornerTwins(table, indices, counts, faceCount, static_cast<std::size_t>(vertexCount), search);
    progress.endPhase();
    progress.beginPhase(from + 2 * share, from + 3 * share, static_cast<std::uint64_t>(faceCount));
    std::size_t boundary = 0;
    for (std::int64_t t : twins.twin) {
        boundary += t == kBoundaryTwin ? 1 : 0;
    }

    mesh.clear();
    mesh.reserve(static_cast<std::size_t>(vertexCount), corners + boundary, static_cast<std::size_t>(faceCount));
    const int stride = offStride(format);
    for (int i = 0; i < vertexCount; ++i) {
        Vector3 p;
        p.fromFloats(coords + static_cast<std::size_t>(i) * static_cast<std::size_t>(stride));
        mesh.addVertex(p);
    }
    // A face's half-edges are its corners, so corner e is half-edge e. A vertex keeps the
    // half-edge of the last face naming it.
    std::vector<std::uint32_t> outgoing(static_cast<std::size_t>(vertexCount), 0);
    for (int j = 0; j < faceCount; ++j) {
        const FaceId f = mesh.addFace(HalfEdgeId(static_cast<std::uint32_t>(table.faceStart[j])));
        const int n = counts[j];
        for (int k = 0; k < n; ++k) {
            const VertexId v(static_cast<std::uint32_t>(indices[j][k]));
            const HalfEdgeId h = mesh.addHalfEdge(v, f);
            mesh.setHalfEdge(v, h);
            ++outgoing[v.index()];
        }
        for (int k = 0; k < n; ++k) {
            mesh.setNext(HalfEdgeId(static_cast<std::uint32_t>(table.faceStart[j] + k)),
                         HalfEdgeId(static_cast<std::uint32_t>(table.faceStart[j] + (k + 1) % n)));
        }
        progress.advance(static_cast<std::uint64_t>(j));
    }
    for (std::size_t e = 0; e < corners; ++e) {
        const std::int64_t t = twins.twin[e];
        const HalfEdgeId h(static_cast<std::uint32_t>(e));
        if (t == kBoundaryTwin) {
            const VertexId end = mesh.origin(mesh.next(h));
            const HalfEdgeId b = mesh.addHalfEdge(end, CompactMesh::kOutside);
            mesh.linkTwins(h, b);
            ++outgoing[end.index()];
        } else if (t > static_cast<std::int64_t>(e)) {
            mesh.linkTwins(h, HalfEdgeId(static_cast<std::uint32_t>(t)));
        }
    }

    progress.endPhase();
    progress.beginPhase(from + 3 * share, 1.0, 1);
    if (faceCount == 0 || !twins.open) {
        flags |= MeshFlags::Closed;
    } else if (!linkBoundaries(mesh, table, outgoing)) {
        flags |= MeshFlags::BadBoundary;
    }
    if (!hasFlag(flags, MeshFlags::BadBoundary) &&
        (plan.irregular || twins.duplicateEdge || !verticesAreManifold(mesh, outgoing))) {
        flags |= MeshFlags::BadBoundary;
    }
    progress.endPhase();
    return true;
}

}  // namespace tessary
