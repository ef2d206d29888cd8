/*
 * Checks the structure of a mesh and returns a text for the first rule broken, or an empty string
 * if none is. The lists are walked first, giving sets of known records, so that later stages can
 * test a pointer for membership before following it. The half-edge pass then checks links and
 * gathers counts per vertex and per next link, which the later passes over faces, half-edges and
 * vertices rely on. Changing the order of the stages would remove guarantees that later ones need.
 */
#include "mesh/mesh_validation.h"

#include <cstdint>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace tessary {

namespace {

// Fills `members` while checking the list. A repeated record fails to insert, which ends the walk
// even when the links form a cycle.
template <typename R>
bool walkList(const R* head, int expected, std::unordered_set<const R*>& members, const char* name,
              std::string& problem) {
    const R* prev = nullptr;
    std::int64_t n = 0;
    for (const R* r = head; r != nullptr; r = r->listNext) {
        // The first record is compared with null, so a head with something before it is reported
        // too.
        if (r->listPrev != prev) {
            problem = std::string(name) + " list: broken back link";
            return false;
        }
        if (!members.insert(r).second) {
            problem = std::string(name) + " list: a record appears twice (cycle)";
            return false;
        }
        prev = r;
        ++n;
    }
    if (n != expected) {
        std::ostringstream s;
        s << name << " count " << expected << " but the list holds " << n;
        problem = s.str();
        return false;
    }
    return true;
}

}  // namespace

// MeshCheck::Consistent adds the checks that need complete boundary loops; any other level accepts
// boundary half-edges without a next.
std::string checkMeshInvariants(const Mesh& mesh, MeshCheck level) {
    const bool full = level == MeshCheck::Consistent;
    std::string problem;
    std::unordered_set<const Vertex*> verts;
    std::unordered_set<const Face*> faces;
    std::unordered_set<const HalfEdge*> hes;
    if (!walkList(mesh.vertices, mesh.numVertices, verts, "vertex", problem) ||
        !walkList(mesh.faces, mesh.numFaces, faces, "face", problem) ||
        !walkList(mesh.halfEdges, mesh.numHalfEdges, hes, "half-edge", problem)) {
        return problem;
    }
    if (mesh.outside.work != nullptr || mesh.outside.halfEdge != nullptr) {
        return "the outside face has a work slot or half-edge set";
    }

    std::unordered_map<const Vertex*, std::int64_t> outgoing;
    std::unordered_map<const HalfEdge*, int> incoming;  // how many half-edges name it as next
    for (const HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) {
        if (h->work != nullptr) {
            return "a half-edge work slot is not null";
        }
        if (h->origin == nullptr || verts.count(h->origin) == 0) {
            return "a half-edge starts at a vertex outside the vertex list";
        }
        if (h->face == nullptr || (!mesh.isOutside(h->face) && faces.count(h->face) == 0)) {
            return "a half-edge names a face outside the face list";
        }
        // Membership comes first because the following tests read through the twin.
        if (h->twin == nullptr || hes.count(h->twin) == 0) {
            return "a half-edge has no twin in the mesh";
        }
        // A half-edge that is its own twin would satisfy the second test, so it is ruled out
        // separately.
        if (h->twin == h || h->twin->twin != h) {
            return "twins are not paired both ways";
        }
        // A face that names one vertex twice in a row gives such an edge; the mesh is then
        // marked irregular, and no command may make one.
        if (full && h->origin == h->twin->origin) {
            return "an edge joins a vertex to itself";
        }
        if (mesh.isOutside(h->face) && mesh.isOutside(h->twin->face)) {
            return "an edge has the outside face on both sides";
        }
        // Counted before the next link is examined, so boundary half-edges without one still
        // belong to their vertex's total.
        ++outgoing[h->origin];
        if (h->next == nullptr) {
            if (full || !mesh.isOutside(h->face)) {
                return "a half-edge has no next";
            }
            continue;
        }
        if (hes.count(h->next) == 0) {
            return "a next link leaves the mesh";
        }
        // A half-edge stores only its start; its end is the origin of its twin.
        if (h->next->origin != h->twin->origin) {
            return "a next half-edge does not start where its predecessor ends";
        }
        if (h->next->face != h->face) {
            return "a next half-edge lies in another face";
        }
        // A new map entry starts at zero, so the first use gives 1 and a second half-edge naming
        // the same next gives 2.
        if (++incoming[h->next] > 1) {
            return "two half-edges share one next";
        }
    }

    for (const Face* f = mesh.faces; f != nullptr; f = f->listNext) {
        if (f->work != nullptr) {
            return "a face work slot is not null";
        }
        // The membership test also protects the read of the half-edge's face.
        if (f->halfEdge == nullptr || hes.count(f->halfEdge) == 0 || f->halfEdge->face != f) {
            return "a face's half-edge does not belong to it";
        }
        // The loop must close: next is one-to-one and stays in the face, so a walk that
        // does not return would need more steps than there are half-edges.
        std::int64_t steps = 0;
        const HalfEdge* h = f->halfEdge;
        do {
            h = h->next;
            if (h == nullptr || ++steps > mesh.numHalfEdges) {
                return "a face loop does not close";
            }
        } while (h != f->halfEdge);
    }

    if (full) {
        // Every half-edge is someone's next, so boundary chains are closed loops as well.
        for (const HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) {
            if (incoming.count(h) == 0) {
                return "a half-edge is nobody's next (an open loop)";
            }
        }
    }

    for (const Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        if (v->work != nullptr) {
            return "a vertex work slot is not null";
        }
        // A vertex without an entry has no outgoing half-edges. It passes only if its own
        // half-edge is null, as for an isolated point.
        const auto it = outgoing.find(v);
        const std::int64_t count = it == outgoing.end() ? 0 : it->second;
        if (v->halfEdge == nullptr) {
            if (count != 0) {
                return "a vertex used by half-edges has no half-edge of its own";
            }
            continue;
        }
        if (hes.count(v->halfEdge) == 0 || v->halfEdge->origin != v) {
            return "a vertex's half-edge does not start at it";
        }
        // The orbit below follows next without a null test, which is sound only at the full level,
        // where a missing next has already been reported.
        if (!full) {
            continue;
        }
        // Turns around the vertex by twin and next, and must meet all its outgoing half-edges. Two
        // triangles touching only at this vertex give it 4, boundary ones included; if each fan's
        // boundary links within itself, the orbit returns after 2 and the mismatch is reported.
        std::int64_t steps = 0;
        const HalfEdge* h = v->halfEdge;
        do {
            h = h->twin->next;
            // Stopping one step past the count bounds the walk and leaves steps unequal to count,
            // so the test below fails.
            if (++steps > count) {
                break;
            }
        } while (h != v->halfEdge);
        if (steps != count) {
            std::ostringstream s;
            s << "a vertex orbit covers " << steps << " of its " << count << " half-edges";
            return s.str();
        }
    }
    return {};
}

}  // namespace tessary
