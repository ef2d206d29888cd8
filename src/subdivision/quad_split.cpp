// Catmull-Clark and Quad-Split: a face of n corners becomes n quads around a new face
// vertex, with one new vertex per edge. Any face size, open or closed meshes.
#include "subdivision/subdivider.h"

namespace tessary {

namespace {

SubdivisionPoint* facePointOf(const Face* f) { return pointIn(f->work); }

}  // namespace

// --- rules -----------------------------------------------------------------------------

void Subdivider::computeFacePoint(Face* f) {
    const HalfEdge* start = f->halfEdge;
    Vector3 sum = start->origin->position;
    int n = 1;
    for (const HalfEdge* g = start->next; g != start; g = g->next) {
        sum += g->origin->position;
        ++n;
    }
    auto* q = new SubdivisionPoint(sum * (1.0 / n));
    q->count = n;
    f->work = q;
}

void Subdivider::computeCatmullClarkEdgePoint(HalfEdge* h) {
    if (h->work != nullptr) {
        return;
    }
    const Vector3& a = h->origin->position;
    const Vector3& b = h->twin->origin->position;
    Vector3 p = a + b;
    Vector3 s;
    int k = 0;
    if (!mesh->isOutside(h->face)) {
        s = s + facePointOf(h->face)->position;
        k = 1;
    }
    if (!mesh->isOutside(h->twin->face)) {
        s = s + facePointOf(h->twin->face)->position;
        ++k;
    }
    if (k != 2) {
        // A boundary edge: the missing face point is replaced by the edge's midpoint.
        s = s + (a + b) * 0.5;
    }
    p = (p + s) * 0.25;
    auto* point = new SubdivisionPoint(p);
    h->work = point;
    h->twin->work = point;
}

// (n - 2)/n of the vertex plus 1/n of (mean neighbour + mean face point): the usual rule
// (avgF + 2R + (n - 3)v)/n written with neighbours in place of edge midpoints. A boundary
// vertex takes the same formula over what it has, n neighbours and n - 1 faces.
void Subdivider::computeCatmullClarkVertexPoint(Vertex* v) {
    auto* q = new SubdivisionPoint;
    v->work = q;
    if (v->halfEdge == nullptr) {
        q->position = v->position;
        return;
    }
    const HalfEdge* h = v->halfEdge;
    Vector3 neighbours;
    Vector3 faces;
    int n = 0;
    int b = 0;
    const HalfEdge* g = h;
    do {
        neighbours = neighbours + g->twin->origin->position;
        ++n;
        if (!mesh->isOutside(g->face)) {
            faces = faces + facePointOf(g->face)->position;
            ++b;
        }
        g = g->twin->next;
    } while (g != h);
    const double inverseN = 1.0 / n;
    const Vector3 scaledVertex = v->position * (1.0 - 2.0 * inverseN);
    const Vector3 averages = neighbours * inverseN + faces * (1.0 / b);
    q->position = scaledVertex + averages * inverseN;
}

void Subdivider::computeMidpointEdgePoint(HalfEdge* h) {
    if (h->work != nullptr) {
        return;
    }
    auto* point = new SubdivisionPoint((h->origin->position + h->twin->origin->position) * 0.5);
    h->work = point;
    h->twin->work = point;
}

// --- rebuild ---------------------------------------------------------------------------

// Quad k runs Vk -> Ck -> Fv -> Ck-1 on the old half-edge Hk, where Ck is the new vertex
// of edge k (Vk -> Vk+1) and Fv the face vertex:
//
//   Vk+1 ---- Ck ---- Vk
//     |       |       |
//   Ck+1 ---- Fv ---- Ck-1      (seen from outside, corners counter-clockwise)
void Subdivider::splitFaceIntoQuads(Face* f) {
    SubdivisionPoint* fp = facePointOf(f);
    const int n = fp->count;
    corners_.clear();
    edgePoints_.clear();
    edgeVertices_.clear();
    pending_.clear();
    HalfEdge* h = f->halfEdge;
    for (int k = 0; k < n; ++k, h = h->next) {
        corners_.push_back(h);
        edgePoints_.push_back(pointIn(h->work));
    }
    for (HalfEdge* corner : corners_) {
        corner->origin->halfEdge = corner;
    }
    for (SubdivisionPoint* ep : edgePoints_) {
        EdgeSplit* r = ep->pendingSplit;
        pending_.push_back(r);
        if (r != nullptr) {
            ep->pendingSplit = nullptr;
            edgeVertices_.push_back(r->midpoint);
        } else {
            edgeVertices_.push_back(newVertex(ep->position));
        }
    }
    Vertex* fv = newVertex(fp->position);

    auto at = [n](int k) { return ((k % n) + n) % n; };
    for (int k = 0; k < n; ++k) {
        makeQuad(corners_[k], corners_[k]->origin, edgeVertices_[k], fv, edgeVertices_[at(k - 1)]);
    }
    for (int k = 0; k < n; ++k) {
        HalfEdge* in = corners_[at(k - 1)]->next;
        HalfEdge* out = corners_[k]->next->next;
        in->twin = out;
        out->twin = in;
    }
    for (int k = 0; k < n; ++k) {
        edgeVertices_[k]->halfEdge = corners_[k]->next->twin->next;
    }
    fv->halfEdge = corners_[0]->next->next;

    for (int k = 0; k < n; ++k) {
        HalfEdge* first = corners_[k];
        HalfEdge* second = corners_[at(k + 1)]->next->next->next;
        SubdivisionPoint* ep = edgePoints_[k];
        if (pending_[k] != nullptr) {
            stitchEdge(first, second, edgeVertices_[k], pending_[k]);
            delete ep;
        } else if (mesh->isOutside(first->twin->face)) {
            delete ep;
            first->twin->work = nullptr;
            stitchEdge(first, second, edgeVertices_[k], nullptr);
        } else {
            ep->pendingSplit = stitchEdge(first, second, edgeVertices_[k], nullptr);
        }
        first->work = nullptr;
    }
    delete fp;
    f->work = nullptr;
}

}  // namespace tessary
