#include "tools/decimator.h"

#include <algorithm>
#include <cmath>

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

void Decimator::buildQuadrics() {
    // A vector of quadrics instead of one allocation each; work slots point into it.
    quadrics_.assign(static_cast<std::size_t>(mesh->vertexCount()), Quadric());
    std::size_t next = 0;
    for (Vertex* u = mesh->vertices; u != nullptr; u = u->listNext) {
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
            h = h->twin->next;
        } while (h != start);
    }
}

void Decimator::buildQueue() {
    int halfEdges = 0;
    for (HalfEdge* h = mesh->halfEdges; h != nullptr; h = h->listNext) {
        ++halfEdges;
        h->work = nullptr;
    }
    capacity = halfEdges / 2;
    heap.assign(static_cast<std::size_t>(capacity), nullptr);
    candidates_ = std::make_unique<EdgeCandidate[]>(static_cast<std::size_t>(capacity));
    int filled = 0;
    for (HalfEdge* h = mesh->halfEdges; h != nullptr && filled < capacity; h = h->listNext) {
        if (h->work != nullptr) {
            continue;
        }
        EdgeCandidate* c = &candidates_[static_cast<std::size_t>(filled)];
        c->halfEdge = h;
        h->work = c;
        h->twin->work = c;
        placeInSlot(filled, c);
        c->update();
        ++filled;
    }
    count = capacity;
    pendingMark_.assign(static_cast<std::size_t>(capacity), 0);
    pendingSlots_.clear();
    heapify();
}

void Decimator::placeInSlot(int slot, EdgeCandidate* c) {
    heap[static_cast<std::size_t>(slot)] = c;
    if (c != nullptr) {
        c->heapSlot = slot;
    }
}

bool Decimator::siftDownMoved(int i) {
    bool moved = false;
    for (;;) {
        int s = i;
        const int left = 2 * i + 1;
        const int right = 2 * i + 2;
        // Strict comparisons: on equal cost the parent stays and the left child rises.
        if (left < count && heap[static_cast<std::size_t>(left)]->cost < heap[static_cast<std::size_t>(s)]->cost) {
            s = left;
        }
        if (right < count && heap[static_cast<std::size_t>(right)]->cost < heap[static_cast<std::size_t>(s)]->cost) {
            s = right;
        }
        if (s == i) {
            return moved;
        }
        EdgeCandidate* top = heap[static_cast<std::size_t>(i)];
        placeInSlot(i, heap[static_cast<std::size_t>(s)]);
        placeInSlot(s, top);
        moved = true;
        i = s;
    }
}

void Decimator::siftDown(int i) { siftDownMoved(i); }

void Decimator::heapify() {
    for (int i = count / 2; i >= 0; --i) {
        siftDown(i);
    }
}

void Decimator::markChanged(int slot) {
    if (repair_ == HeapRepair::FullHeapify || slot < 0 || slot >= count) {
        return;
    }
    auto push = [this](int s) {
        if (pendingMark_[static_cast<std::size_t>(s)] == 0) {
            pendingMark_[static_cast<std::size_t>(s)] = 1;
            pendingSlots_.push_back(s);
            std::push_heap(pendingSlots_.begin(), pendingSlots_.end());
        }
    };
    push(slot);
    if (slot > 0) {
        push((slot - 1) / 2);
    }
}

// The full heapify sifts every slot from count/2 down to 0. A sift changes nothing unless
// the slot's key changed or one of its children changed since the array was last a heap,
// and a sift that moves anything changes only its own subtree, of which only the top slot
// has a parent still to come. So sifting the changed slots and their parents, highest
// first, and adding the parent of every slot a sift moved something into, makes exactly
// the swaps the full heapify makes, in the same order.
void Decimator::repairHeap() {
    if (repair_ == HeapRepair::FullHeapify) {
        heapify();
        return;
    }
    while (!pendingSlots_.empty()) {
        std::pop_heap(pendingSlots_.begin(), pendingSlots_.end());
        const int slot = pendingSlots_.back();
        pendingSlots_.pop_back();
        pendingMark_[static_cast<std::size_t>(slot)] = 0;
        if (slot >= count) {
            continue;
        }
        if (siftDownMoved(slot) && slot > 0) {
            const int parent = (slot - 1) / 2;
            if (pendingMark_[static_cast<std::size_t>(parent)] == 0) {
                pendingMark_[static_cast<std::size_t>(parent)] = 1;
                pendingSlots_.push_back(parent);
                std::push_heap(pendingSlots_.begin(), pendingSlots_.end());
            }
        }
    }
}

// Moves the last candidate into slot 0 and shrinks the heap by one.
void Decimator::takeTop() {
    EdgeCandidate* top = heap[0];
    const int last = count - 1;
    placeInSlot(0, heap[static_cast<std::size_t>(last)]);
    heap[static_cast<std::size_t>(last)] = nullptr;
    --count;
    top->heapSlot = -1;
}

void Decimator::kill(EdgeCandidate* c) {
    c->halfEdge = nullptr;
    c->cost = 0.0;
    markChanged(c->heapSlot);
}

void Decimator::run(int target) {
    if (mesh == nullptr) {
        return;
    }
    faces = mesh->faceCount();
    if (target <= 3 || target >= faces) {
        return;
    }
    buildQuadrics();
    buildQueue();
    int failures = 0;
    while (faces > target) {
        if (failures >= count) {
            break;  // every remaining edge was refused since the last collapse
        }
        EdgeCandidate* c = heap[0];
        if (c->halfEdge == nullptr) {
            // Dead candidates have the lowest costs that occur, so they surface and go here.
            takeTop();
            if (count > 0) {
                siftDown(0);
            }
            continue;
        }
        if (canCollapse(c->halfEdge)) {
            takeTop();
            markChanged(0);
            Vertex* u = collapse(c->halfEdge);
            u->position = c->position;
            updateAround(u);
            repairHeap();
            failures = 0;
            ++stats_.collapses;
        } else {
            // A refused edge stays queued with a penalty, so it sinks and is tried later.
            c->cost = 2.0 * (std::fabs(c->cost) + 1.0);
            markChanged(0);
            repairHeap();
            ++failures;
            ++stats_.refusals;
        }
    }
    release();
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

    collectNeighbours(u, aroundU_);
    collectNeighbours(v, aroundV_);
    // A second edge between u and v (tessellation can make one) would become an edge from u
    // to itself.
    if (std::count(aroundU_.begin(), aroundU_.end(), v) > 1) {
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
    // Only whether some common neighbour is not allowed matters, not which one is met first,
    // so high valences may take the sorted route instead of comparing every pair.
    if (aroundU_.size() * aroundV_.size() <= 1024) {
        for (const Vertex* a : aroundU_) {
            for (const Vertex* w : aroundV_) {
                if (a == w && !allowed(a)) {
                    return false;
                }
            }
        }
        return true;
    }
    std::sort(aroundU_.begin(), aroundU_.end());
    std::sort(aroundV_.begin(), aroundV_.end());
    auto i = aroundU_.begin();
    auto j = aroundV_.begin();
    while (i != aroundU_.end() && j != aroundV_.end()) {
        if (*i < *j) {
            ++i;
        } else if (*j < *i) {
            ++j;
        } else {
            if (!allowed(*i)) {
                return false;
            }
            ++i;
            ++j;
        }
    }
    return true;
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
        kill(candidateOf(a1));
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
        kill(candidateOf(b2));
        b1->twin = b2;
        b2->twin = b1;
        EdgeCandidate* kept = candidateOf(b1);
        b2->work = kept;
        kept->halfEdge = b1;
    }
    kill(candidateOf(h));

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
        markChanged(c->heapSlot);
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
}

}  // namespace tessary
