#include "subdivision/subdivider.h"

#include <cstdint>
#include <unordered_set>

namespace tessary {

namespace {

// Shares of the bar: each rule pass, the rebuild, and the commit of the vertex points; the
// derived geometry takes what is left (at least a fifth).
constexpr double kRulePassShare = 0.1;
constexpr double kRebuildShare = 0.4;
constexpr double kCommitShare = 0.05;

}  // namespace

bool Subdivider::subdivide(Mesh* target, int schemeNumber, Progress& progress) {
    mesh = target;
    scheme = schemeNumber;
    if (mesh == nullptr || schemeNumber < 0 || schemeNumber >= kSubdivisionSchemeCount) {
        return false;
    }
    progress_ = &progress;
    passStart_ = 0.0;
    unbuilt_ = nullptr;
    try {
        runScheme();
        const Progress::Scope geometry(progress, passStart_, 1.0);
        mesh->updateGeometry(progress);
    } catch (const OperationCancelled&) {
        discardWork();
        progress_ = &noProgress();
        throw;
    }
    progress_ = &noProgress();
    return true;
}

void Subdivider::runScheme() {
    switch (static_cast<SubdivisionScheme>(scheme)) {
        case SubdivisionScheme::FourSplit:
            runFourSplit();
            break;
        case SubdivisionScheme::NineSplit:
        case SubdivisionScheme::PnSplit:
            runNineSplit(static_cast<SubdivisionScheme>(scheme));
            break;
        case SubdivisionScheme::Loop:
            runLoop();
            break;
        case SubdivisionScheme::Butterfly:
            runButterfly();
            break;
        case SubdivisionScheme::CatmullClark:
            runCatmullClark();
            break;
        case SubdivisionScheme::DooSabin:
            runDooSabin();
            break;
        case SubdivisionScheme::QuadSplit:
            runQuadSplit();
            break;
    }
}

void Subdivider::beginPass(double share, int total) {
    progress_->beginPhase(passStart_, passStart_ + share, static_cast<std::uint64_t>(total > 0 ? total : 0));
    passStart_ += share;
}

void Subdivider::discardWork() {
    const auto s = static_cast<SubdivisionScheme>(scheme);
    const bool pointSchemes = s == SubdivisionScheme::Loop || s == SubdivisionScheme::Butterfly ||
                              s == SubdivisionScheme::CatmullClark || s == SubdivisionScheme::QuadSplit;
    const bool facePoints = s == SubdivisionScheme::CatmullClark || s == SubdivisionScheme::QuadSplit;
    // An edge point hangs on both half-edges of its edge, so those are gathered first.
    std::unordered_set<SubdivisionPoint*> edgePoints;
    for (HalfEdge* h = mesh->halfEdges; h != nullptr; h = h->listNext) {
        if (h->work == nullptr) {
            continue;
        }
        if (pointSchemes) {
            edgePoints.insert(pointIn(h->work));
        } else if (s == SubdivisionScheme::FourSplit) {
            delete edgeSplitIn(h->work);
        } else if (s == SubdivisionScheme::NineSplit || s == SubdivisionScheme::PnSplit) {
            delete edgeThirdsIn(h->work);
        } else {
            delete pointIn(h->work);  // a Doo-Sabin corner point
        }
        h->work = nullptr;
    }
    for (SubdivisionPoint* p : edgePoints) {
        delete p->pendingSplit;
        delete p;
    }
    for (Vertex* v = mesh->vertices; v != nullptr; v = v->listNext) {
        if (pointSchemes) {
            delete pointIn(v->work);
        }
        v->work = nullptr;  // Doo-Sabin's old-vertex marks are plain numbers
    }
    const auto dropWork = [facePoints](Face* f) {
        if (facePoints) {
            delete pointIn(f->work);
        }
        f->work = nullptr;  // Doo-Sabin's corner counts are plain numbers
    };
    for (Face* f = mesh->faces; f != nullptr; f = f->listNext) {
        dropWork(f);
    }
    while (unbuilt_ != nullptr) {
        Face* following = unbuilt_->listNext;
        dropWork(unbuilt_);
        delete unbuilt_;
        unbuilt_ = following;
    }
}

// --- the frame -------------------------------------------------------------------------

template <typename Rule>
void Subdivider::forEachVertex(Rule rule) {
    beginPass(kRulePassShare, mesh->numVertices);
    std::uint64_t done = 0;
    for (Vertex* v = mesh->vertices; v != nullptr; v = v->listNext) {
        progress_->advance(done++);
        rule(v);
    }
}

template <typename Rule>
void Subdivider::forEachHalfEdge(Rule rule) {
    beginPass(kRulePassShare, mesh->numHalfEdges);
    std::uint64_t done = 0;
    for (HalfEdge* h = mesh->halfEdges; h != nullptr; h = h->listNext) {
        progress_->advance(done++);
        rule(h);
    }
}

template <typename Rule>
void Subdivider::forEachFace(Rule rule) {
    beginPass(kRulePassShare, mesh->numFaces);
    std::uint64_t done = 0;
    for (Face* f = mesh->faces; f != nullptr; f = f->listNext) {
        progress_->advance(done++);
        rule(f);
    }
}

// The old faces leave the list before the first rebuild, so the rebuilt faces (added at
// the head) never meet the walk; each old face record dies right after its rebuild.
// The check point comes before a face is taken, so a cancel finds every old face that was
// not rebuilt in unbuilt_.
template <typename Rebuild>
void Subdivider::rebuildFaces(Rebuild rebuild) {
    beginPass(kRebuildShare, mesh->numFaces);
    unbuilt_ = mesh->faces;
    mesh->faces = nullptr;
    mesh->numFaces = 0;
    std::uint64_t done = 0;
    while (unbuilt_ != nullptr) {
        progress_->advance(done++);
        Face* oldFace = unbuilt_;
        unbuilt_ = oldFace->listNext;
        rebuild(oldFace);
        delete oldFace;
    }
}

void Subdivider::commitVertexPoints() {
    beginPass(kCommitShare, mesh->numVertices);
    std::uint64_t done = 0;
    for (Vertex* v = mesh->vertices; v != nullptr; v = v->listNext) {
        progress_->advance(done++);
        commitVertexPoint(v);
    }
}

void Subdivider::runFourSplit() {
    rebuildFaces([this](Face* f) { splitTriangleFour(f); });
}

void Subdivider::runNineSplit(SubdivisionScheme positions) {
    rebuildFaces([this, positions](Face* f) { splitTriangleNine(f, positions); });
}

void Subdivider::runLoop() {
    forEachVertex([this](Vertex* v) { computeLoopVertexPoint(v); });
    forEachHalfEdge([this](HalfEdge* h) { computeLoopEdgePoint(h); });
    rebuildFaces([this](Face* f) { splitTriangleFourFromPoints(f); });
    commitVertexPoints();
}

void Subdivider::runButterfly() {
    forEachVertex([this](Vertex* v) { keepVertexPoint(v); });
    forEachHalfEdge([this](HalfEdge* h) { computeButterflyEdgePoint(h); });
    rebuildFaces([this](Face* f) { splitTriangleFourFromPoints(f); });
    commitVertexPoints();
}

// The face points come first: the Catmull-Clark edge and vertex rules read them.
void Subdivider::runCatmullClark() {
    forEachFace([this](Face* f) { computeFacePoint(f); });
    forEachHalfEdge([this](HalfEdge* h) { computeCatmullClarkEdgePoint(h); });
    forEachVertex([this](Vertex* v) { computeCatmullClarkVertexPoint(v); });
    rebuildFaces([this](Face* f) { splitFaceIntoQuads(f); });
    commitVertexPoints();
}

void Subdivider::runQuadSplit() {
    forEachFace([this](Face* f) { computeFacePoint(f); });
    forEachHalfEdge([this](HalfEdge* h) { computeMidpointEdgePoint(h); });
    forEachVertex([this](Vertex* v) { keepVertexPoint(v); });
    rebuildFaces([this](Face* f) { splitFaceIntoQuads(f); });
    commitVertexPoints();
}

void Subdivider::runDooSabin() {
    forEachFace([this](Face* f) { computeDooSabinCornerPoints(f); });
    forEachVertex([this](Vertex* v) { markOldVertex(v); });
    rebuildFaces([this](Face* f) { shrinkFace(f); });
    deleteOldVertices();
    fillVertexHoles();
}

// --- building blocks -------------------------------------------------------------------

HalfEdge* Subdivider::newHalfEdge() {
    auto* h = new HalfEdge;
    mesh->addHalfEdge(h);
    return h;
}

Vertex* Subdivider::newVertex(const Vector3& position) {
    auto* v = new Vertex;
    v->position = position;
    mesh->addVertex(v);
    return v;
}

Face* Subdivider::makeTriangle(HalfEdge* h, Vertex* a, Vertex* b, Vertex* c) {
    auto* f = new Face;
    f->halfEdge = h;
    mesh->addFace(f);
    auto* h1 = new HalfEdge;
    auto* h2 = new HalfEdge;
    h->next = h1;
    h1->next = h2;
    h2->next = h;
    h->origin = a;
    h1->origin = b;
    h2->origin = c;
    h->face = h1->face = h2->face = f;
    mesh->addHalfEdge(h1);
    mesh->addHalfEdge(h2);
    return f;
}

Face* Subdivider::makeQuad(HalfEdge* h, Vertex* a, Vertex* b, Vertex* c, Vertex* d) {
    auto* f = new Face;
    f->halfEdge = h;
    mesh->addFace(f);
    auto* h1 = new HalfEdge;
    auto* h2 = new HalfEdge;
    auto* h3 = new HalfEdge;
    h->next = h1;
    h1->next = h2;
    h2->next = h3;
    h3->next = h;
    h->origin = a;
    h1->origin = b;
    h2->origin = c;
    h3->origin = d;
    h->face = h1->face = h2->face = h3->face = f;
    mesh->addHalfEdge(h1);
    mesh->addHalfEdge(h2);
    mesh->addHalfEdge(h3);
    return f;
}

Face* Subdivider::makeQuadFromPair(HalfEdge* p, HalfEdge* q, Vertex* a, Vertex* b, Vertex* c, Vertex* d) {
    auto* g = new Face;
    g->halfEdge = p;
    mesh->addFace(g);
    auto* s1 = new HalfEdge;
    auto* s2 = new HalfEdge;
    p->next = s1;
    s1->next = q;
    q->next = s2;
    s2->next = p;
    p->origin = a;
    s1->origin = b;
    q->origin = c;
    s2->origin = d;
    p->face = s1->face = q->face = s2->face = g;
    mesh->addHalfEdge(s1);
    mesh->addHalfEdge(s2);
    return g;
}

// The hole is walked backwards: each new half-edge goes in front of the one made before it,
// so the new face runs against its neighbours' half-edges, as a face of the mesh must.
//
//        x (twinless, leaves the corner)
//   ---------->
//   <----------  t = new twin of x;  t.next = s, and s starts where x starts
//   corner
//      \  ^
//       \  \ s (made earlier, runs away from the corner along the previous edge)
Face* Subdivider::fillHole(HalfEdge* h) {
    HalfEdge* r = newHalfEdge();
    r->twin = h;
    h->twin = r;
    auto* g = new Face;
    g->halfEdge = r;
    r->face = g;
    mesh->addFace(g);
    HalfEdge* s = r;
    for (;;) {
        HalfEdge* x = s->twin->next;
        while (x->twin != nullptr && x->twin != r) {
            x = x->twin->next;
        }
        if (x->twin == nullptr) {
            HalfEdge* t = newHalfEdge();
            t->twin = x;
            x->twin = t;
            t->face = g;
            t->next = s;
            s->origin = x->origin;
            s = t;
            continue;
        }
        r->next = s;
        s->origin = x->origin;
        return g;
    }
}

// After the rebuild of a face, its old edge V -> W is two half-edges of that face:
//
//        firstHalf        secondHalf
//   V -------------> M -------------> W
//   V <------------- M <------------- W      (the other side, to be paired)
EdgeSplit* Subdivider::stitchEdge(HalfEdge* firstHalf, HalfEdge* secondHalf, Vertex* midpoint, EdgeSplit* pending) {
    if (pending != nullptr) {
        // The other face ran the edge W -> V, so its halves pair crosswise with ours.
        firstHalf->twin = pending->secondHalf;
        pending->secondHalf->twin = firstHalf;
        secondHalf->twin = pending->firstHalf;
        pending->firstHalf->twin = secondHalf;
        delete pending;
        return nullptr;
    }
    if (mesh->isOutside(firstHalf->twin->face)) {
        splitBoundaryEdge(firstHalf, secondHalf, midpoint);
        return nullptr;
    }
    return new EdgeSplit(firstHalf, secondHalf, midpoint);
}

// The boundary half-edge T (W -> V) keeps its origin and becomes the outer half of the
// second piece (W -> M); a new one N (M -> V) becomes the twin of the first piece, and the
// hole's loop runs W -> M -> V where it ran W -> V.
void Subdivider::splitBoundaryEdge(HalfEdge* firstHalf, HalfEdge* secondHalf, Vertex* midpoint) {
    HalfEdge* t = firstHalf->twin;
    t->twin = secondHalf;
    secondHalf->twin = t;
    HalfEdge* n = newHalfEdge();
    n->twin = firstHalf;
    firstHalf->twin = n;
    n->face = &mesh->outside;
    n->origin = midpoint;
    n->next = t->next;
    t->next = n;
}

void Subdivider::commitVertexPoint(Vertex* v) {
    SubdivisionPoint* p = pointIn(v->work);
    if (p == nullptr) {
        return;
    }
    v->position = p->position;
    v->work = nullptr;
    delete p;
}

}  // namespace tessary
