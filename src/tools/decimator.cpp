#include "tools/decimator.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tessary {

namespace {

Quadric& quadricOf(const Vertex* v) { return *static_cast<Quadric*>(v->work); }

EdgeCandidate* candidateOf(const HalfEdge* h) { return static_cast<EdgeCandidate*>(h->work); }

// The far ends of the half-edges leaving v, in turning order.
void collectNeighbours(const Vertex* v, std::vector<const Vertex*>& out) {
    out.clear();
    const HalfEdge* start = v->halfEdge;
    const HalfEdge* h = start;
    do {
        out.push_back(h->twin->origin);
        h = h->twin->next;
    } while (h != start);
}

// Up to this many pairs of neighbours the link check compares them all.
constexpr int kMaxPairsCompared = 256;

// Unlinks and deletes a half-edge that a collapse removes.
void dropHalfEdge(Mesh& mesh, HalfEdge* h) {
    h->work = nullptr;
    mesh.removeHalfEdge(h);
    delete h;
}

}  // namespace

void EdgeCandidate::update() {
    if (halfEdge == nullptr) {
        cost = -2000.0;
        return;
    }
    const Vertex* u = halfEdge->origin;
    const Vertex* v = halfEdge->twin->origin;
    const Quadric q = quadricOf(u) + quadricOf(v);
    // On equal cost the midpoint wins over the first end, the first end over the second.
    position = u->position.lerp(v->position, 0.5);
    cost = q.evaluate(position);
    const double atU = q.evaluate(u->position);
    if (atU < cost) {
        position = u->position;
        cost = atU;
    }
    const double atV = q.evaluate(v->position);
    if (atV < cost) {
        position = v->position;
        cost = atV;
    }
}

Decimator::~Decimator() = default;

void Decimator::buildQuadrics(Progress& progress) {
    // A vector of quadrics instead of one allocation each; work slots point into it.
    quadrics_.assign(static_cast<std::size_t>(mesh->vertexCount()), Quadric());
    fanSize_.assign(quadrics_.size(), 0);
    neighbourMark_.assign(quadrics_.size(), 0);
    markStamp_ = 0;
    std::size_t next = 0;
    progress.beginPhase(0.0, 0.15, quadrics_.size());
    for (Vertex* u = mesh->vertices; u != nullptr; u = u->listNext) {
        progress.advance(next);
        int& fan = fanSize_[next];
        Quadric& q = quadrics_[next++];
        u->work = &q;
        if (u->halfEdge == nullptr) {
            continue;  // a vertex no face uses keeps a zero quadric
        }
        const HalfEdge* start = u->halfEdge;
        const HalfEdge* h = start;
        do {
            const Vertex* v = h->twin->origin;
            if (mesh->isOutside(h->face)) {
                // Boundary edge seen from its outside half: the plane stands on the edge,
                // perpendicular to the real face on the other side.
                Vector3 n = h->twin->face->normal.cross(v->position - u->position);
                n.normalize();
                q += Quadric::fromPlane(n, u->position);
            } else {
                q += Quadric::fromPlane(h->face->normal, u->position);
                if (mesh->isOutside(h->twin->face)) {
                    Vector3 n = h->face->normal.cross(u->position - v->position);
                    n.normalize();
                    q += Quadric::fromPlane(n, u->position);
                }
            }
            ++fan;
            h = h->twin->next;
        } while (h != start);
        stats_.largestFan = std::max(stats_.largestFan, fan);
    }
}

int Decimator::indexOf(const Vertex* v) const { return static_cast<int>(&quadricOf(v) - quadrics_.data()); }

void Decimator::buildQueue(Progress& progress) {
    int halfEdges = 0;
    for (HalfEdge* h = mesh->halfEdges; h != nullptr; h = h->listNext) {
        ++halfEdges;
        h->work = nullptr;
    }
    edgesAtStart = halfEdges / 2;
    candidates_ = std::make_unique<EdgeCandidate[]>(static_cast<std::size_t>(edgesAtStart));
    std::vector<double> costs(static_cast<std::size_t>(edgesAtStart));
    int filled = 0;
    progress.beginPhase(0.15, 0.3, static_cast<std::uint64_t>(edgesAtStart));
    for (HalfEdge* h = mesh->halfEdges; h != nullptr && filled < edgesAtStart; h = h->listNext) {
        progress.advance(static_cast<std::uint64_t>(filled));
        if (h->work != nullptr) {
            continue;
        }
        EdgeCandidate* c = &candidates_[static_cast<std::size_t>(filled)];
        c->halfEdge = h;
        h->work = c;
        h->twin->work = c;
        c->update();
        costs[static_cast<std::size_t>(filled)] = c->cost;
        ++filled;
    }
    queue_.assign(costs);
    queue_.heapify();
    progress.checkCancel();
}

void Decimator::retireCandidate(EdgeCandidate* c) {
    c->halfEdge = nullptr;
    c->cost = 0.0;
    requeue(c);
}

void Decimator::run(int target, Progress& progress) {
    if (mesh == nullptr) {
        return;
    }
    faces = mesh->faceCount();
    if (target <= 3 || target >= faces) {
        return;
    }
    try {
        collapseTo(target, progress);
    } catch (const OperationCancelled&) {
        release();
        throw;
    }
    release();
}

void Decimator::collapseTo(int target, Progress& progress) {
    buildQuadrics(progress);
    buildQueue(progress);
    const int startFaces = faces;
    progress.beginPhase(0.3, 1.0, static_cast<std::uint64_t>(startFaces - target));
    int failures = 0;
    while (faces > target) {
        // Refused edges make no progress in faces, so the cancel is checked on its own too.
        progress.advance(static_cast<std::uint64_t>(startFaces - faces));
        progress.checkCancel();
        if (failures >= queue_.size()) {
            break;  // every remaining edge was refused since the last collapse
        }
        EdgeCandidate* c = candidateInSlot(0);
        if (c->halfEdge == nullptr) {
            // A dead candidate (cost 0, below nearly every live one) is dropped when it surfaces.
            queue_.removeTop();
            queue_.repair();
            continue;
        }
        if (canCollapse(c->halfEdge)) {
            queue_.removeTop();
            Vertex* u = collapse(c->halfEdge);
            u->position = c->position;
            updateAround(u);
            queue_.repair();
            failures = 0;
            ++stats_.collapses;
        } else {
            // A refused edge stays queued with a penalty, so it sinks and is tried later.
            c->cost = 2.0 * (std::fabs(c->cost) + 1.0);
            requeue(c);
            queue_.repair();
            ++failures;
            ++stats_.refusals;
        }
    }
}

template <typename Allowed>
bool Decimator::linkHoldsByPairs(const Vertex* u, const Vertex* v, Allowed allowed) const {
    collectNeighbours(u, aroundU_);
    collectNeighbours(v, aroundV_);
    // A second edge between u and v (tessellation can make one) would become an edge from u
    // to itself.
    if (std::count(aroundU_.begin(), aroundU_.end(), v) > 1) {
        return false;
    }
    for (const Vertex* a : aroundU_) {
        for (const Vertex* w : aroundV_) {
            if (a == w && !allowed(a)) {
                return false;
            }
        }
    }
    return true;
}

bool Decimator::canCollapse(const HalfEdge* h) const {
    const Vertex* u = h->origin;
    const Vertex* v = h->twin->origin;
    const bool f1Real = !mesh->isOutside(h->face);
    const bool f2Real = !mesh->isOutside(h->twin->face);
    const Vertex* s = h->next->next->origin;
    const Vertex* x = h->twin->next->next->origin;

    // Both faces with the same third corner: the collapse would fuse them into a pair of
    // faces glued along every edge and leave nothing sound behind.
    if (f1Real && f2Real && s == x) {
        return false;
    }
    // A face whose other two edges are both on the boundary: fusing them would leave an
    // edge with the outside face on both sides.
    if (f1Real && mesh->isOutside(h->next->twin->face) && mesh->isOutside(h->next->next->twin->face)) {
        return false;
    }
    if (f2Real && mesh->isOutside(h->twin->next->twin->face) &&
        mesh->isOutside(h->twin->next->next->twin->face)) {
        return false;
    }

    auto allowed = [&](const Vertex* a) {
        if (!f1Real) {
            return a == x;
        }
        if (!f2Real) {
            return a == s;
        }
        return a == s || a == x;
    };
    // Small fans: every pair of neighbours compared, which reads nothing but the two fans.
    const int fanU = fanSize(u);
    const int fanV = fanSize(v);
    if (fanU * fanV <= kMaxPairsCompared) {
        return linkHoldsByPairs(u, v, allowed);
    }
    // Otherwise the link condition, which is symmetric in u and v, is read from the smaller fan.
    const bool uSmaller = fanU <= fanV;
    const Vertex* small = uSmaller ? u : v;
    const Vertex* large = uSmaller ? v : u;
    int edgesBetween = 0;
    std::int64_t neighbourFans = 0;
    const HalfEdge* start = small->halfEdge;
    const HalfEdge* g = start;
    do {
        const Vertex* a = g->twin->origin;
        if (a == large) {
            ++edgesBetween;
        } else {
            neighbourFans += fanSize(a);
        }
        g = g->twin->next;
    } while (g != start);
    // A second edge between u and v (tessellation can make one) would become an edge from u
    // to itself.
    if (edgesBetween > 1) {
        return false;
    }
    // No common neighbour but the allowed third corners. Whether `large` is next to a
    // neighbour is asked of the neighbours' own fans when together they are shorter than
    // the fan of `large`, and otherwise read from marks on the fan of `large`.
    if (neighbourFans < fanSize(large)) {
        g = start;
        do {
            const Vertex* a = g->twin->origin;
            if (a != large && !allowed(a) && isNeighbour(a, large)) {
                return false;
            }
            g = g->twin->next;
        } while (g != start);
        return true;
    }
    if (++markStamp_ == 0) {
        std::fill(neighbourMark_.begin(), neighbourMark_.end(), 0);
        markStamp_ = 1;
    }
    g = large->halfEdge;
    do {
        neighbourMark_[static_cast<std::size_t>(indexOf(g->twin->origin))] = markStamp_;
        g = g->twin->next;
    } while (g != large->halfEdge);
    g = start;
    do {
        const Vertex* a = g->twin->origin;
        if (neighbourMark_[static_cast<std::size_t>(indexOf(a))] == markStamp_ && !allowed(a)) {
            return false;
        }
        g = g->twin->next;
    } while (g != start);
    return true;
}

bool Decimator::isNeighbour(const Vertex* a, const Vertex* b) const {
    const HalfEdge* g = a->halfEdge;
    do {
        if (g->twin->origin == b) {
            return true;
        }
        g = g->twin->next;
    } while (g != a->halfEdge);
    return false;
}

Vertex* Decimator::collapse(HalfEdge* h) {
    // Before:                          After (v merged into u):
    //            w                                w
    //          /  ^                              | ^
    //      A2 / F1 \ A1                      A2  | | A1
    //        v  h   \                            v |
    //       u ------> v                           u
    //        ^  r   /                            | ^
    //      B1 \ F2 / B2                      B1  | | B2
    //          \  v                              v |
    //            x                                x
    // A1 runs w->v and A2 u->w (the twins of F1's other two sides), B1 x->u and B2 v->x.
    HalfEdge* r = h->twin;
    Vertex* u = h->origin;
    Vertex* v = r->origin;
    Face* f1 = h->face;
    Face* f2 = r->face;
    const bool f1Real = !mesh->isOutside(f1);
    const bool f2Real = !mesh->isOutside(f2);
    const std::int64_t walkLimit = mesh->halfEdgeCount();
    // The edge's two half-edges go, and of each real face the two sides that leave u and v;
    // each real face's third corner loses the side that runs into the edge.
    fanSize(u) += fanSize(v) - 2 - (f1Real ? 1 : 0) - (f2Real ? 1 : 0);
    stats_.largestFan = std::max(stats_.largestFan, fanSize(u));
    if (f1Real) {
        --fanSize(h->next->next->origin);
    }
    if (f2Real) {
        --fanSize(r->next->next->origin);
    }

    HalfEdge* start = v->halfEdge;
    HalfEdge* g = start;
    do {
        g->origin = u;
        g = g->twin->next;
    } while (g != start);

    if (!f1Real) {
        h->prev(walkLimit)->next = h->next;
        u->halfEdge = h->next;
    } else {
        u->halfEdge = h->next->next->twin;
    }
    if (!f2Real) {
        r->prev(walkLimit)->next = r->next;
    }
    quadricOf(u) += quadricOf(v);

    if (f1Real) {
        HalfEdge* a1 = h->next->twin;
        HalfEdge* a2 = h->next->next->twin;
        a1->origin->halfEdge = a1;
        retireCandidate(candidateOf(a1));
        a1->twin = a2;
        a2->twin = a1;
        EdgeCandidate* kept = candidateOf(a2);
        a1->work = kept;
        kept->halfEdge = a2;
    }
    if (f2Real) {
        HalfEdge* b1 = r->next->twin;
        HalfEdge* b2 = r->next->next->twin;
        b1->origin->halfEdge = b1;
        retireCandidate(candidateOf(b2));
        b1->twin = b2;
        b2->twin = b1;
        EdgeCandidate* kept = candidateOf(b1);
        b2->work = kept;
        kept->halfEdge = b1;
    }
    retireCandidate(candidateOf(h));

    v->work = nullptr;  // its quadric lives in the decimator's array
    mesh->removeVertex(v);
    delete v;

    if (f1Real) {
        HalfEdge* second = h->next;
        HalfEdge* third = second->next;
        mesh->removeFace(f1);
        delete f1;
        --faces;
        dropHalfEdge(*mesh, third);
        dropHalfEdge(*mesh, second);
    }
    if (f2Real) {
        HalfEdge* second = r->next;
        HalfEdge* third = second->next;
        mesh->removeFace(f2);
        delete f2;
        --faces;
        dropHalfEdge(*mesh, third);
        dropHalfEdge(*mesh, second);
    }
    dropHalfEdge(*mesh, r);
    dropHalfEdge(*mesh, h);
    return u;
}

void Decimator::updateAround(Vertex* u) {
    HalfEdge* start = u->halfEdge;
    HalfEdge* h = start;
    do {
        EdgeCandidate* c = candidateOf(h);
        c->update();
        requeue(c);
        h = h->twin->next;
    } while (h != start);
}

void Decimator::release() {
    for (Vertex* v = mesh->vertices; v != nullptr; v = v->listNext) {
        v->work = nullptr;
    }
    for (HalfEdge* h = mesh->halfEdges; h != nullptr; h = h->listNext) {
        h->work = nullptr;
    }
    quadrics_.clear();
    quadrics_.shrink_to_fit();
    std::vector<int>().swap(fanSize_);
    std::vector<std::uint32_t>().swap(neighbourMark_);
}

}  // namespace tessary
