#include "mesh/mesh_validation.h"

#include <cstdint>
#include <sstream>
#include <vector>

namespace tessary {

namespace {

// The live records of one kind: how many there are and one past the highest live index.
// Every index at or past that bound is removed or outside the arrays, so a link is live
// exactly when it is below the bound and not marked removed.
struct LiveRange {
    std::int64_t count = 0;
    std::uint32_t bound = 0;
};

template <typename Range>
LiveRange liveRange(const Range& records) {
    LiveRange r;
    for (const auto id : records) {
        if (r.count++ == 0) {
            r.bound = id.index() + 1;  // newest first: the first one met is the highest
        }
    }
    return r;
}

template <typename Id>
bool isLive(const Mesh& mesh, Id id, const LiveRange& range) {
    return id.valid() && id.index() < range.bound && !mesh.isRemoved(id);
}

bool countsMatch(const char* name, int counted, const LiveRange& range, std::string& problem) {
    if (counted == range.count) {
        return true;
    }
    std::ostringstream s;
    s << name << " count " << counted << " but the arrays hold " << range.count << " live records";
    problem = s.str();
    return false;
}

}  // namespace

std::string checkMeshInvariants(const Mesh& mesh, MeshCheck level) {
    const bool full = level == MeshCheck::Consistent;
    const LiveRange vertices = liveRange(mesh.vertices());
    const LiveRange faces = liveRange(mesh.faces());
    const LiveRange halfEdges = liveRange(mesh.halfEdges());
    std::string problem;
    if (!countsMatch("vertex", mesh.vertexCount(), vertices, problem) ||
        !countsMatch("face", mesh.faceCount(), faces, problem) ||
        !countsMatch("half-edge", mesh.halfEdgeCount(), halfEdges, problem)) {
        return problem;
    }
    if (mesh.hasVertexColors() && mesh.vertexColors().size() != mesh.vertexRecordCount()) {
        return "the vertex colours are not one per vertex record";
    }
    if (mesh.hasFaceColors() && mesh.faceColors().size() != mesh.faceRecordCount()) {
        return "the face colours are not one per face record";
    }

    // Every link names a live record first, so that a link to a removed record (or to none,
    // what compact() makes of it) is named as such rather than by what it breaks further on.
    for (const HalfEdgeId h : mesh.halfEdges()) {
        if (!isLive(mesh, mesh.origin(h), vertices)) {
            return "a half-edge starts at a vertex outside the vertex list";
        }
        if (!Mesh::isOutside(mesh.face(h)) && !isLive(mesh, mesh.face(h), faces)) {
            return "a half-edge names a face outside the face list";
        }
        if (!isLive(mesh, mesh.twin(h), halfEdges)) {
            return "a half-edge has no twin in the mesh";
        }
        if (mesh.next(h).valid() && !isLive(mesh, mesh.next(h), halfEdges)) {
            return "a next link leaves the mesh";
        }
    }

    std::vector<std::int64_t> outgoing(vertices.bound, 0);
    std::vector<std::uint8_t> incoming(halfEdges.bound, 0);  // named as next: 0, 1, or more
    for (const HalfEdgeId h : mesh.halfEdges()) {
        const FaceId face = mesh.face(h);
        const HalfEdgeId twin = mesh.twin(h);
        if (twin == h || mesh.twin(twin) != h) {
            return "twins are not paired both ways";
        }
        // A face that names one vertex twice in a row gives such an edge; the mesh is then
        // marked irregular, and no command may make one.
        if (full && mesh.origin(h) == mesh.origin(twin)) {
            return "an edge joins a vertex to itself";
        }
        if (Mesh::isOutside(face) && Mesh::isOutside(mesh.face(twin))) {
            return "an edge has the outside face on both sides";
        }
        ++outgoing[mesh.origin(h).index()];
        const HalfEdgeId next = mesh.next(h);
        if (!next.valid()) {
            if (full || !Mesh::isOutside(face)) {
                return "a half-edge has no next";
            }
            continue;
        }
        if (mesh.origin(next) != mesh.origin(twin)) {
            return "a next half-edge does not start where its predecessor ends";
        }
        if (mesh.face(next) != face) {
            return "a next half-edge lies in another face";
        }
        if (incoming[next.index()]++ != 0) {
            return "two half-edges share one next";
        }
    }

    for (const FaceId f : mesh.faces()) {
        const HalfEdgeId first = mesh.halfEdge(f);
        if (!isLive(mesh, first, halfEdges) || mesh.face(first) != f) {
            return "a face's half-edge does not belong to it";
        }
        // The loop must close: next is one-to-one and stays in the face, so a walk that
        // does not return would need more steps than there are half-edges.
        std::int64_t steps = 0;
        HalfEdgeId h = first;
        do {
            h = mesh.next(h);
            if (!h.valid() || ++steps > halfEdges.count) {
                return "a face loop does not close";
            }
        } while (h != first);
    }

    if (full) {
        // Every half-edge is someone's next, so boundary chains are closed loops as well.
        for (const HalfEdgeId h : mesh.halfEdges()) {
            if (incoming[h.index()] == 0) {
                return "a half-edge is nobody's next (an open loop)";
            }
        }
    }

    for (const VertexId v : mesh.vertices()) {
        const std::int64_t count = outgoing[v.index()];
        const HalfEdgeId anchor = mesh.halfEdge(v);
        if (!anchor.valid()) {
            if (count != 0) {
                return "a vertex used by half-edges has no half-edge of its own";
            }
            continue;
        }
        if (!isLive(mesh, anchor, halfEdges) || mesh.origin(anchor) != v) {
            return "a vertex's half-edge does not start at it";
        }
        if (!full) {
            continue;
        }
        std::int64_t steps = 0;
        HalfEdgeId h = anchor;
        do {
            h = mesh.next(mesh.twin(h));
            if (++steps > count) {
                break;
            }
        } while (h != anchor);
        if (steps != count) {
            std::ostringstream s;
            s << "a vertex orbit covers " << steps << " of its " << count << " half-edges";
            return s.str();
        }
    }
    return {};
}

}  // namespace tessary
