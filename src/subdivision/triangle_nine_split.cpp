// 9-Split and PN-Split: every triangle becomes nine, each edge cut in three, one new vertex
// inside. Old vertices stay; the two schemes differ only in where the new ones go. The
// positions are computed during the rebuild, so there are no rule passes.
#include "subdivision/subdivider.h"

namespace tessary {

namespace {

// Multiplications by the doubles nearest 1/3 and 1/6, never divisions: the results are
// compared bit for bit.
constexpr double kOneThird = 1.0 / 3.0;
constexpr double kOneSixth = 1.0 / 6.0;

Vertex* vertexAt(const Vector3& position) {
    auto* v = new Vertex;
    v->position = position;
    return v;
}

void pair(HalfEdge* x, HalfEdge* y) {
    x->twin = y;
    y->twin = x;
}

}  // namespace

// The edge control point of the cubic point-normal triangle nearer a: the thirds point
// pulled onto a's tangent plane.
Vertex* Subdivider::makePnEdgePoint(const Vertex* a, const Vertex* b) const {
    const Vector3& na = a->normal;
    const double w = (b->position - a->position).dot(na);
    return vertexAt((a->position * 2.0 + b->position + na * -w) * kOneThird);
}

// Corner triangles on the old half-edges, a fan of six around Q on N0..N5:
//
//                    V2
//                  P4  P3
//               P5   Q   P2
//             V0   P0  P1   V1
//
// Pi+1 follows Pi around the triangle; on edge i, P2i is nearer Vi.
void Subdivider::splitTriangleNine(Face* f, SubdivisionScheme positions) {
    const bool pn = positions == SubdivisionScheme::PnSplit;
    HalfEdge* h[3] = {f->halfEdge, f->halfEdge->next, f->halfEdge->next->next};
    Vertex* v[3] = {h[0]->origin, h[1]->origin, h[2]->origin};
    Vertex* p[6];
    EdgeThirds* pending[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < 3; ++i) {
        v[i]->halfEdge = h[i];
    }
    for (int i = 0; i < 3; ++i) {
        if (h[i]->work != nullptr) {
            // The other face ran the edge the other way round.
            pending[i] = edgeThirdsIn(h[i]->work);
            h[i]->work = nullptr;
            p[2 * i] = pending[i]->farPoint;
            p[2 * i + 1] = pending[i]->nearPoint;
            continue;
        }
        const Vertex* a = v[i];
        const Vertex* b = v[(i + 1) % 3];
        if (pn) {
            p[2 * i] = makePnEdgePoint(a, b);
            mesh->addVertex(p[2 * i]);
            p[2 * i + 1] = makePnEdgePoint(b, a);
            mesh->addVertex(p[2 * i + 1]);
        } else {
            p[2 * i] = vertexAt(a->position.lerp(b->position, kOneThird));
            mesh->addVertex(p[2 * i]);
            p[2 * i + 1] = vertexAt(b->position.lerp(a->position, kOneThird));
            mesh->addVertex(p[2 * i + 1]);
        }
    }

    const Vector3 centroid = (v[0]->position + v[1]->position + v[2]->position) * kOneThird;
    Vertex* q;
    if (pn) {
        // Lifted off the flat centroid by half the edge points' mean offset from it.
        const Vector3 e =
            (p[0]->position + p[1]->position + p[2]->position + p[3]->position + p[4]->position + p[5]->position) *
            kOneSixth;
        q = vertexAt(e + (e - centroid) * 0.5);
    } else {
        q = vertexAt(centroid);
    }
    mesh->addVertex(q);

    HalfEdge* n[6];
    for (auto& spoke : n) {
        spoke = newHalfEdge();
    }
    for (int i = 0; i < 3; ++i) {
        makeTriangle(h[i], v[i], p[2 * i], p[(2 * i + 5) % 6]);
    }
    for (int k = 0; k < 6; ++k) {
        makeTriangle(n[k], q, p[k], p[(k + 1) % 6]);
    }

    pair(h[0]->next, n[5]->next);
    pair(h[1]->next, n[1]->next);
    pair(h[2]->next, n[3]->next);
    for (int k = 0; k < 6; ++k) {
        pair(n[k], n[(k + 5) % 6]->next->next);
    }

    // Even points anchor on the middle third of their edge, odd ones on the last third.
    for (int k = 0; k < 6; k += 2) {
        p[k]->halfEdge = n[k]->next;
        p[k + 1]->halfEdge = n[k + 1]->next->twin->next;
    }
    q->halfEdge = n[0];

    for (int i = 0; i < 3; ++i) {
        HalfEdge* first = h[i];
        HalfEdge* middle = p[2 * i]->halfEdge;
        HalfEdge* last = p[2 * i + 1]->halfEdge;
        if (EdgeThirds* r = pending[i]) {
            pair(first, r->lastThird);
            pair(middle, r->middleThird);
            pair(last, r->firstThird);
            delete r;
        } else if (HalfEdge* t = first->twin; mesh->isOutside(t->face)) {
            // T (Vi+1 -> Vi) keeps its origin and now ends at P2i+1; the loop runs
            // Vi+1 -> P2i+1 -> P2i -> Vi.
            t->work = nullptr;
            pair(t, last);
            HalfEdge* a = newHalfEdge();
            pair(a, middle);
            a->face = &mesh->outside;
            a->origin = p[2 * i + 1];
            HalfEdge* b = newHalfEdge();
            pair(b, first);
            b->face = &mesh->outside;
            b->origin = p[2 * i];
            b->next = t->next;
            a->next = b;
            t->next = a;
        } else {
            t->work = new EdgeThirds(first, middle, last, p[2 * i], p[2 * i + 1]);
        }
    }
}

}  // namespace tessary
