// 4-Split, Loop and Butterfly: every triangle becomes four, with one new vertex per edge.
// They differ only in where the edge vertices go and whether the old vertices move.
#include <cmath>

#include "subdivision/subdivider.h"

namespace tessary {

namespace {

// Labels for an edge half-edge h from A to B in triangle (A, B, O1), its twin in (B, A, O2).
Vertex* opposite(const HalfEdge* h) { return h->next->next->origin; }

// The third corner of the triangle on the other side of half-edge h's edge.
Vertex* beyond(const HalfEdge* h) { return h->twin->next->next->origin; }

}  // namespace

// --- rules -----------------------------------------------------------------------------

void Subdivider::computeLoopVertexPoint(Vertex* v) {
    auto* q = new SubdivisionPoint;
    if (v->halfEdge == nullptr) {
        q->position = v->position;
        v->work = q;
        return;
    }
    // The turn follows the boundary links through the outside face, so a boundary vertex
    // counts its boundary neighbours too.
    const HalfEdge* h = v->halfEdge;
    Vector3 sum = h->twin->origin->position;
    int n = 1;
    for (const HalfEdge* g = h->twin->next; g != h; g = g->twin->next) {
        sum += g->twin->origin->position;
        ++n;
    }
    double beta = 0.1875;
    if (n > 3) {
        // 6.283185 rather than 2 pi at full precision: the weights are part of the results.
        const double c = 0.375 + 0.25 * std::cos(6.283185 / n);
        beta = (0.625 - c * c) / n;
    }
    q->position = sum * beta + v->position * (1.0 - n * beta);
    v->work = q;
}

void Subdivider::computeLoopEdgePoint(HalfEdge* h) {
    if (h->work != nullptr) {
        return;
    }
    const Vector3& a = h->origin->position;
    const Vector3& b = h->twin->origin->position;
    auto* p = new SubdivisionPoint(a + b);
    Vector3 s;
    int k = 0;
    if (!mesh->isOutside(h->face)) {
        s = s + opposite(h)->position;
        k = 1;
    }
    if (!mesh->isOutside(h->twin->face)) {
        s = s + opposite(h->twin)->position;
        ++k;
    }
    if (k == 2) {
        p->position = p->position * 0.375 + s * 0.125;
    } else {
        // A boundary edge: the missing opposite vertex is replaced by the edge's midpoint.
        s = s + (a + b) * 0.5;
        p->position = (a + b) * 0.375 + s * 0.125;
    }
    h->work = p;
    h->twin->work = p;
}

void Subdivider::keepVertexPoint(Vertex* v) { v->work = new SubdivisionPoint(v->position); }

// The eight-point stencil: 1/2 of the ends, 1/8 of the opposite vertices, -1/16 of the four
// wing vertices beyond the outer edges of the two triangles. Fixed weights, whatever the
// valence. It reads the faces beyond all four outer edges, hence closed meshes only.
void Subdivider::computeButterflyEdgePoint(HalfEdge* h) {
    if (h->work != nullptr) {
        return;
    }
    const HalfEdge* t = h->twin;
    const Vector3& a = h->origin->position;
    const Vector3& b = t->origin->position;
    const Vector3& o1 = opposite(h)->position;
    const Vector3& o2 = opposite(t)->position;
    const Vector3& e1 = beyond(h->next)->position;
    const Vector3& e2 = beyond(h->next->next)->position;
    const Vector3& e3 = beyond(t->next->next)->position;
    const Vector3& e4 = beyond(t->next)->position;
    Vector3 p = (a + b) * 8.0;
    const Vector3 w = e1 + e2 + e3 + e4;
    p = p - w;
    p = p + (o1 + o2) * 2.0;
    p = p * 0.0625;
    auto* point = new SubdivisionPoint(p);
    h->work = point;
    h->twin->work = point;
}

// --- rebuild ---------------------------------------------------------------------------

// Corner triangles on the old half-edges, the middle one on a new half-edge K:
//
//   V2
//   | \        corner 2: V2 M2 M1
//   M2--M1      corner 0: V0 M0 M2
//   | \ | \     corner 1: V1 M1 M0
//   V0--M0--V1  middle:   M1 M2 M0 (on K)
void Subdivider::buildFourTriangles(HalfEdge* const h[3], Vertex* const v[3], Vertex* const m[3]) {
    HalfEdge* k = newHalfEdge();
    makeTriangle(h[0], v[0], m[0], m[2]);
    makeTriangle(h[1], v[1], m[1], m[0]);
    makeTriangle(h[2], v[2], m[2], m[1]);
    makeTriangle(k, m[1], m[2], m[0]);
    auto pair = [](HalfEdge* x, HalfEdge* y) {
        x->twin = y;
        y->twin = x;
    };
    pair(h[0]->next, k->next);
    pair(h[1]->next, k->next->next);
    pair(h[2]->next, k);
    for (int i = 0; i < 3; ++i) {
        m[i]->halfEdge = h[i]->next;
        v[i]->halfEdge = h[i];
    }
}

void Subdivider::splitTriangleFour(Face* f) {
    HalfEdge* h[3] = {f->halfEdge, f->halfEdge->next, f->halfEdge->next->next};
    Vertex* v[3] = {h[0]->origin, h[1]->origin, h[2]->origin};
    Vertex* m[3];
    EdgeSplit* pending[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < 3; ++i) {
        v[i]->halfEdge = h[i];
    }
    for (int i = 0; i < 3; ++i) {
        if (h[i]->work != nullptr) {
            pending[i] = edgeSplitIn(h[i]->work);
            h[i]->work = nullptr;
            m[i] = pending[i]->midpoint;
        } else {
            m[i] = newVertex((v[i]->position + v[(i + 1) % 3]->position) * 0.5);
        }
    }
    buildFourTriangles(h, v, m);
    for (int i = 0; i < 3; ++i) {
        HalfEdge* second = h[(i + 1) % 3]->next->next;
        // Until paired, h[i]'s twin is still the other face's old half-edge: the record
        // waits there for that face.
        HalfEdge* otherSide = h[i]->twin;
        if (EdgeSplit* left = stitchEdge(h[i], second, m[i], pending[i])) {
            otherSide->work = left;
        }
    }
}

void Subdivider::splitTriangleFourFromPoints(Face* f) {
    HalfEdge* h[3] = {f->halfEdge, f->halfEdge->next, f->halfEdge->next->next};
    Vertex* v[3] = {h[0]->origin, h[1]->origin, h[2]->origin};
    Vertex* m[3];
    SubdivisionPoint* p[3];
    EdgeSplit* pending[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < 3; ++i) {
        v[i]->halfEdge = h[i];
    }
    for (int i = 0; i < 3; ++i) {
        p[i] = pointIn(h[i]->work);
        if (p[i]->pendingSplit != nullptr) {
            pending[i] = p[i]->pendingSplit;
            p[i]->pendingSplit = nullptr;
            m[i] = pending[i]->midpoint;
        } else {
            m[i] = newVertex(p[i]->position);
        }
    }
    buildFourTriangles(h, v, m);
    for (int i = 0; i < 3; ++i) {
        HalfEdge* second = h[(i + 1) % 3]->next->next;
        if (pending[i] != nullptr) {
            stitchEdge(h[i], second, m[i], pending[i]);
            delete p[i];
        } else if (mesh->isOutside(h[i]->twin->face)) {
            delete p[i];
            h[i]->twin->work = nullptr;
            stitchEdge(h[i], second, m[i], nullptr);
        } else {
            p[i]->pendingSplit = stitchEdge(h[i], second, m[i], nullptr);
        }
        h[i]->work = nullptr;
    }
}

}  // namespace tessary
