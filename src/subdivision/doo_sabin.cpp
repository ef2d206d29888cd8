// Doo-Sabin: every face shrinks towards its corners (one new vertex per face corner), every
// old edge becomes a quad between the two shrunk faces beside it, and every old vertex
// becomes a face closing the hole it leaves. All old vertices are deleted.
//
// The old half-edges stay with their face: with their `next` links unchanged they form the
// shrunk face over the new vertices. Edge faces are paired through the old twin links, and
// the vertex faces are found afterwards as the loops of half-edges left without a twin.
#include <cmath>
#include <cstdint>

#include "subdivision/subdivider.h"

namespace tessary {

namespace {

// Old vertices carry this marker through the rebuild; vertices made by the step do not.
const WorkSlot kOldVertex = workFromInt(1);

// The two sweeps after the rebuild, each a share of the bar.
constexpr double kDooSabinSweepShare = 0.05;

}  // namespace

// 6.283 rather than 2 pi: a corner's weights sum to slightly less than one, and the stored
// results depend on it.
double Subdivider::dooSabinWeight(int j, int k, int n) {
    if (j == k) {
        return static_cast<double>(n + 5) / static_cast<double>(4 * n);
    }
    const double angle = static_cast<double>(j - k) * 6.283 / static_cast<double>(n);
    return (std::cos(angle) * 2.0 + 3.0) / static_cast<double>(4 * n);
}

// Up to this many corners each new corner is the weighted sum of all the face's corners,
// term by term in corner order (n * n terms, the results every stored file was made with).
// Larger faces take the same weights through sums over the face: linear in n, equal up to
// rounding in the last bits.
constexpr int kMaxCornersSummedTermByTerm = 128;

void Subdivider::computeDooSabinCornerPoints(Face* f) {
    corners_.clear();
    HalfEdge* h = f->halfEdge;
    do {
        corners_.push_back(h);
        h = h->next;
    } while (h != f->halfEdge);
    const int n = static_cast<int>(corners_.size());
    f->work = workFromInt(n);
    for (HalfEdge* corner : corners_) {
        corner->work = new SubdivisionPoint;
    }
    if (n > kMaxCornersSummedTermByTerm) {
        computeLargeFaceCornerPoints(n);
        return;
    }
    for (int j = 0; j < n; ++j) {
        SubdivisionPoint* p = pointIn(corners_[j]->work);
        for (int k = 0; k < n; ++k) {
            p->position = p->position + corners_[k]->origin->position * dooSabinWeight(j, k, n);
        }
    }
}

// With a_k = k * 6.283 / n, the weight of corner k in corner j is (2 cos(a_j - a_k) + 3) / 4n,
// plus 1/4 when j = k. Expanding cos(a_j - a_k) = cos a_j cos a_k + sin a_j sin a_k, corner j
// is P_j / 4 + (3 T + 2 (cos a_j C + sin a_j S)) / 4n with T, C, S the sums of P_k, P_k cos a_k
// and P_k sin a_k over the face.
void Subdivider::computeLargeFaceCornerPoints(int n) {
    std::vector<double> cosines(static_cast<std::size_t>(n));
    std::vector<double> sines(static_cast<std::size_t>(n));
    Vector3 total;
    Vector3 cosineSum;
    Vector3 sineSum;
    for (int k = 0; k < n; ++k) {
        const double angle = static_cast<double>(k) * 6.283 / static_cast<double>(n);
        cosines[static_cast<std::size_t>(k)] = std::cos(angle);
        sines[static_cast<std::size_t>(k)] = std::sin(angle);
        const Vector3& p = corners_[static_cast<std::size_t>(k)]->origin->position;
        total = total + p;
        cosineSum = cosineSum + p * cosines[static_cast<std::size_t>(k)];
        sineSum = sineSum + p * sines[static_cast<std::size_t>(k)];
    }
    const double scale = 1.0 / static_cast<double>(4 * n);
    for (int j = 0; j < n; ++j) {
        const HalfEdge* corner = corners_[static_cast<std::size_t>(j)];
        const Vector3 wave =
            cosineSum * cosines[static_cast<std::size_t>(j)] + sineSum * sines[static_cast<std::size_t>(j)];
        pointIn(corner->work)->position = corner->origin->position * 0.25 + (total * 3.0 + wave * 2.0) * scale;
    }
}

void Subdivider::shrinkFace(Face* oldFace) {
    const auto n = workToInt(oldFace->work);
    auto* shrunk = new Face;
    shrunk->halfEdge = oldFace->halfEdge;
    mesh->addFace(shrunk);
    HalfEdge* p = oldFace->halfEdge;
    for (std::intptr_t i = 0; i < n; ++i, p = p->next) {
        SubdivisionPoint* corner = pointIn(p->work);
        p->work = nullptr;
        p->face = shrunk;
        auto* v = new Vertex;
        v->position = corner->position;
        v->halfEdge = p;
        p->origin = v;
        delete corner;
        mesh->addVertex(v);
    }
    // A neighbour whose face slot reads zero was rebuilt already (faces made in this step
    // keep zero there), so the edge face between the two is built now:
    //
    //        q (this face)              N1 = new twin of q
    //   Y' <------------- X'        Y' -----------> X'
    //                                 ^             |
    //                              s2 |             | s1
    //                                 |             v
    //   Y  -------------> X         Y  <----------- X
    //        s (neighbour)              N2 = new twin of s
    HalfEdge* q = shrunk->halfEdge;
    for (std::intptr_t i = 0; i < n; ++i, q = q->next) {
        HalfEdge* s = q->twin;
        if (workToInt(s->face->work) != 0) {
            continue;  // left for the neighbour's rebuild
        }
        HalfEdge* n1 = new HalfEdge;
        n1->twin = q;
        q->twin = n1;
        HalfEdge* n2 = new HalfEdge;
        n2->twin = s;
        s->twin = n2;
        mesh->addHalfEdge(n1);
        mesh->addHalfEdge(n2);
        makeQuadFromPair(n1, n2, q->next->origin, q->origin, s->next->origin, s->origin);
    }
}

void Subdivider::markOldVertex(Vertex* v) { v->work = kOldVertex; }

// Every old vertex goes, those that no face used included.
void Subdivider::deleteOldVertices() {
    beginPass(kDooSabinSweepShare, mesh->numVertices);
    std::uint64_t done = 0;
    for (Vertex* v = mesh->vertices; v != nullptr;) {
        progress_->advance(done++);
        Vertex* following = v->listNext;
        if (v->work != nullptr) {
            mesh->removeVertex(v);
            delete v;
        }
        v = following;
    }
}

// New half-edges go to the head of the list, behind the walk, and those that the filler
// gives a twin are passed over when the walk reaches them.
void Subdivider::fillVertexHoles() {
    beginPass(kDooSabinSweepShare, mesh->numHalfEdges);
    std::uint64_t done = 0;
    for (HalfEdge* h = mesh->halfEdges; h != nullptr;) {
        progress_->advance(done++);
        HalfEdge* following = h->listNext;
        if (h->twin == nullptr) {
            fillHole(h);
        }
        h = following;
    }
}

}  // namespace tessary
