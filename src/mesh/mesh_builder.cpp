#include "mesh/mesh_builder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessary {

namespace {

// Closes the far side of an unmatched half-edge h (from a to b) with a boundary half-edge.
void closeWithBoundary(Mesh& mesh, HalfEdge* h, Vertex* b) {
    auto* e = new HalfEdge;
    e->twin = h;
    h->twin = e;
    e->face = &mesh.outside;
    e->origin = b;
    mesh.addHalfEdge(e);
}

// Links every boundary half-edge to the boundary half-edge that starts where it ends, by
// turning around that vertex. The turn is bounded by the number of half-edges leaving the
// vertex (held in Vertex::work), so a vertex of any valence links, and a fan that never
// reaches the outside cannot loop. Face predecessors ride in HalfEdge::work.
bool linkBoundaries(Mesh& mesh, Progress& progress) {
    bool ok = true;
    std::uint64_t done = 0;
    for (HalfEdge* e = mesh.halfEdges; e != nullptr; e = e->listNext) {
        progress.advance(++done);
        if (!mesh.isOutside(e->face)) {
            continue;
        }
        HalfEdge* t = e->twin;
        const std::intptr_t bound = workToInt(t->origin->work) + 1;
        HalfEdge* c = t;
        bool linked = false;
        for (std::intptr_t step = 0; step < bound; ++step) {
            auto* p = static_cast<HalfEdge*>(c->work);
            c = p->twin;
            if (mesh.isOutside(c->face)) {
                e->next = c;
                linked = true;
                break;
            }
            if (c == t) {
                break;
            }
        }
        if (!linked) {
            ok = false;
        }
    }
    return ok;
}

// Every half-edge leaving a vertex must lie on the one orbit h -> h.twin.next from
// v.halfEdge; otherwise the vertex joins two or more separate fans.
bool verticesAreManifold(const Mesh& mesh, Progress& progress) {
    std::uint64_t done = 0;
    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        progress.advance(++done);
        if (v->halfEdge == nullptr) {
            continue;
        }
        const std::intptr_t outgoing = workToInt(v->work);
        std::intptr_t steps = 0;
        const HalfEdge* h = v->halfEdge;
        do {
            if (h->twin == nullptr || h->twin->next == nullptr || steps >= outgoing) {
                return false;
            }
            h = h->twin->next;
            ++steps;
        } while (h != v->halfEdge);
        if (steps != outgoing) {
            return false;
        }
    }
    return true;
}

}  // namespace

namespace {

bool buildRecords(int vertexCount, const float* coords, int faceCount, const int* counts, const int* const* indices,
                  OffFormat format, Mesh& mesh, MeshFlags& flags, TwinSearch search, Progress& progress) {
    // 1. Check and classify.
    BuildPlan plan;
    {
        const Progress::Scope scope(progress, 0.0, 0.15);
        if (!planBuild(vertexCount, faceCount, counts, indices, plan, progress)) {
            return false;
        }
    }
    flags = plan.flags;
    bool irregular = plan.irregular;
    const CornerTable& table = plan.table;
    const std::size_t totalCorners = table.faceOf.size();

    // 2-3. Vertices in input order.
    mesh.clear();
    const int stride = offStride(format);
    std::vector<Vertex*> verts(static_cast<std::size_t>(vertexCount));
    progress.beginPhase(0.15, 0.2, static_cast<std::uint64_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        progress.advance(static_cast<std::uint64_t>(i));
        auto* v = new Vertex;
        v->position.fromFloats(coords + static_cast<std::size_t>(i) * stride);
        verts[i] = v;
        mesh.addVertex(v);
    }

    // 4. Faces and their half-edges. A vertex keeps the half-edge of the last face naming it.
    std::vector<HalfEdge*> corners(totalCorners);
    progress.beginPhase(0.2, 0.45, totalCorners);
    for (int j = 0; j < faceCount; ++j) {
        progress.advance(static_cast<std::uint64_t>(table.faceStart[j]));
        const int n = counts[j];
        HalfEdge** loop = corners.data() + table.faceStart[j];
        auto* f = new Face;
        for (int k = 0; k < n; ++k) {
            progress.advance(static_cast<std::uint64_t>(table.faceStart[j] + k));  // a face may be huge
            auto* h = new HalfEdge;
            h->face = f;
            h->origin = verts[indices[j][k]];
            h->origin->halfEdge = h;
            if (k == 0) {
                f->halfEdge = h;
            }
            mesh.addHalfEdge(h);
            loop[k] = h;
        }
        for (int k = 0; k < n; ++k) {
            loop[k]->next = loop[(k + 1) % n];
            loop[(k + 1) % n]->work = loop[k];  // predecessor, for the boundary turn below
        }
        mesh.addFace(f);
    }

    // 5. Twins; the unmatched sides closed with boundary half-edges in corner order.
    CornerTwins twins;
    {
        const Progress::Scope scope(progress, 0.45, 0.8);
        twins = pairCornerTwins(table, indices, counts, faceCount, static_cast<std::size_t>(vertexCount), search,
                                progress);
    }
    progress.beginPhase(0.8, 0.85, totalCorners);
    for (std::size_t e = 0; e < totalCorners; ++e) {
        progress.advance(e);
        const std::int64_t t = twins.twin[e];
        if (t == kBoundaryTwin) {
            const int j = table.faceOf[e];
            const std::int64_t k = static_cast<std::int64_t>(e) - table.faceStart[j];
            closeWithBoundary(mesh, corners[e], verts[indices[j][(k + 1) % counts[j]]]);
        } else if (t > static_cast<std::int64_t>(e)) {
            corners[e]->twin = corners[t];
            corners[t]->twin = corners[e];
        }
    }
    const bool open = twins.open;
    if (twins.duplicateEdge) {
        irregular = true;
    }
    std::vector<HalfEdge*>().swap(corners);

    // Half-edges leaving each vertex, boundary ones included.
    const auto halfEdgeTotal = static_cast<std::uint64_t>(mesh.numHalfEdges);
    progress.beginPhase(0.85, 0.88, halfEdgeTotal);
    std::uint64_t counted = 0;
    for (HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) {
        progress.advance(++counted);
        h->origin->work = workFromInt(workToInt(h->origin->work) + 1);
    }

    // 6. Boundary loops.
    progress.beginPhase(0.88, 0.94, halfEdgeTotal);
    if (faceCount == 0 || !open) {
        flags |= MeshFlags::Closed;
    } else if (!linkBoundaries(mesh, progress)) {
        flags |= MeshFlags::BadBoundary;
    }
    progress.beginPhase(0.94, 0.97, static_cast<std::uint64_t>(vertexCount));
    if (!hasFlag(flags, MeshFlags::BadBoundary) && (irregular || !verticesAreManifold(mesh, progress))) {
        flags |= MeshFlags::BadBoundary;
    }

    // 7. Every work slot borrowed above goes back to null.
    progress.beginPhase(0.97, 1.0, halfEdgeTotal);
    counted = 0;
    for (HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) {
        progress.advance(++counted);
        h->work = nullptr;
    }
    for (Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        v->work = nullptr;
    }
    progress.endPhase();
    return true;
}

}  // namespace

bool buildMeshFromPolygons(int vertexCount, const float* coords, int faceCount, const int* counts,
                           const int* const* indices, OffFormat format, Mesh& mesh, MeshFlags& flags,
                           TwinSearch search, Progress& progress) {
    try {
        return buildRecords(vertexCount, coords, faceCount, counts, indices, format, mesh, flags, search, progress);
    } catch (const OperationCancelled&) {
        mesh.clear();  // half built, with borrowed work slots: better empty than inconsistent
        throw;
    }
}

}  // namespace tessary
