#include "subdivision/subdivider.h"

#include <algorithm>
#include <cmath>

#include "mesh/parallel_for.h"

namespace tessary {

bool Subdivider::supports(SubdivisionScheme scheme) {
    switch (scheme) {
        case SubdivisionScheme::FourSplit:
        case SubdivisionScheme::Loop:
        case SubdivisionScheme::Butterfly:
        case SubdivisionScheme::CatmullClark:
        case SubdivisionScheme::QuadSplit:
        case SubdivisionScheme::NineSplit:
        case SubdivisionScheme::PnSplit:
        case SubdivisionScheme::DooSabin:
            return true;
    }
    return false;
}

bool Subdivider::subdivide(Mesh& mesh, SubdivisionScheme scheme, Progress& progress) {
    if (!supports(scheme)) {
        return false;
    }
    progress_ = &progress;
    try {
        start(mesh);
        reserveResult(scheme);
        progress.checkCancel();
        run(scheme);
        finish();
    } catch (...) {
        // A cancel (or running out of memory) leaves the mesh to the caller; the step's own
        // arrays go with it.
        releaseSideArrays();
        mesh_ = nullptr;
        progress_ = nullptr;
        throw;
    }
    progress_ = nullptr;
    return true;
}

void Subdivider::run(SubdivisionScheme scheme) {
    switch (scheme) {
        case SubdivisionScheme::FourSplit:
            rebuildTrianglesIntoFour(false);
            break;
        case SubdivisionScheme::Loop:
            beginRulePasses(2);
            computeLoopVertexPoints();
            computeLoopEdgePoints();
            rebuildTrianglesIntoFour(true);
            commitVertexPoints();
            break;
        case SubdivisionScheme::Butterfly:
            // The old vertices keep their places.
            beginRulePasses(1);
            computeButterflyEdgePoints();
            rebuildTrianglesIntoFour(true);
            break;
        case SubdivisionScheme::CatmullClark:
            // The face points come first: the edge and vertex rules read them.
            beginRulePasses(3);
            computeFacePoints();
            computeCatmullClarkEdgePoints();
            computeCatmullClarkVertexPoints();
            rebuildIntoQuads();
            commitVertexPoints();
            break;
        case SubdivisionScheme::QuadSplit:
            beginRulePasses(2);
            computeFacePoints();
            computeMidpointEdgePoints();
            rebuildIntoQuads();
            break;
        case SubdivisionScheme::NineSplit:
        case SubdivisionScheme::PnSplit: {
            // The positions are computed during the rebuild: no rule passes.
            const bool pn = scheme == SubdivisionScheme::PnSplit;
            thirds_.assign(oldHalfEdges_, PendingThirds{});
            rebuildFaces([this, pn](FaceId f) { splitTriangleNine(f, pn); });
            break;
        }
        case SubdivisionScheme::DooSabin:
            beginRulePasses(1);
            computeDooSabinCornerPoints();
            deleteOldVertices();
            if (shrinkFacesInParallel()) {
                fillVertexHolesInParallel();
            } else {
                rebuildFaces([this](FaceId f) { shrinkFace(f); }, kShrinkEnd);
                fillVertexHoles();
            }
            break;
    }
}

void Subdivider::start(Mesh& mesh) {
    mesh_ = &mesh;
    rulePassesDone_ = 0;
    unpairedHalves_ = false;
    droppedVertices_ = 0;
    mesh.compact();
    oldVertices_ = static_cast<std::uint32_t>(mesh.vertexCount());
    oldHalfEdges_ = static_cast<std::uint32_t>(mesh.halfEdgeCount());
    oldFaces_ = static_cast<std::uint32_t>(mesh.faceCount());
}

// Room for the result at once, old faces included until the compaction, so that the
// arrays do not grow step by step during the rebuild.
void Subdivider::reserveResult(SubdivisionScheme scheme) {
    const Mesh& m = *mesh_;
    std::size_t corners = 0;
    for (std::uint32_t i = 0; i < oldHalfEdges_; ++i) {
        corners += Mesh::isOutside(m.face(HalfEdgeId(i))) ? 0 : 1;
    }
    const std::size_t boundary = oldHalfEdges_ - corners;
    const std::size_t edges = oldHalfEdges_ / 2;
    if (scheme == SubdivisionScheme::NineSplit || scheme == SubdivisionScheme::PnSplit) {
        mesh_->reserve(oldVertices_ + 2 * edges + oldFaces_, oldHalfEdges_ + 24 * std::size_t{oldFaces_} + 2 * boundary,
                       10 * std::size_t{oldFaces_});
    } else if (scheme == SubdivisionScheme::CatmullClark || scheme == SubdivisionScheme::QuadSplit) {
        mesh_->reserve(oldVertices_ + edges + oldFaces_, oldHalfEdges_ + 3 * corners + boundary, oldFaces_ + corners);
    } else if (scheme == SubdivisionScheme::DooSabin) {
        // A vertex per corner; per edge two half-edges of its quad and one on each side of it
        // in the vertex faces; a face per old face, edge and vertex.
        mesh_->reserve(oldVertices_ + corners, oldHalfEdges_ + 6 * edges,
                       2 * std::size_t{oldFaces_} + edges + oldVertices_);
    } else {
        mesh_->reserve(oldVertices_ + edges, oldHalfEdges_ + 9 * std::size_t{oldFaces_} + boundary,
                       5 * std::size_t{oldFaces_});
    }
}

// The side arrays are the step's alone: they go before the derived geometry needs memory.
void Subdivider::finish() {
    releaseSideArrays();
    // The old faces (and Doo-Sabin's old vertices) are the oldest records. The geometry is
    // then refreshed as updateGeometry does, a check point after each pass over the result.
    progress_->beginPhase(kRebuildEnd, 0.94, 1);
    mesh_->dropOldest(droppedVertices_, oldFaces_);
    mesh_->compact();
    progress_->endPhase();
    progress_->beginPhase(0.94, 0.97, 1);
    mesh_->computeFaceNormals();
    progress_->endPhase();
    progress_->beginPhase(0.97, 0.995, 1);
    mesh_->computeVertexNormals(!unpairedHalves_);
    progress_->endPhase();
    progress_->beginPhase(0.995, 1.0, 1);
    mesh_->computeBounds();
    progress_->endPhase();
    mesh_ = nullptr;
}

void Subdivider::releaseSideArrays() {
    std::vector<Vector3>().swap(vertexPoints_);
    std::vector<Vector3>().swap(edgePoints_);
    std::vector<Vector3>().swap(facePoints_);
    std::vector<Vector3>().swap(cornerPoints_);
    std::vector<PendingSplit>().swap(pending_);
    std::vector<PendingThirds>().swap(thirds_);
}

// Threads of a rule pass look at the cancel request every few thousand records.
bool Subdivider::stopEarly(std::size_t i) const { return i % 4096 == 0 && progress_->cancelRequested(); }

void Subdivider::beginRulePasses(int passes) {
    progress_->beginPhase(0.0, kRulePassesEnd, static_cast<std::uint64_t>(passes));
}

// The threads of the pass have joined: a check point (each pass is a mark of its own).
void Subdivider::endRulePass() {
    progress_->advance(static_cast<std::uint64_t>(++rulePassesDone_));
}

// --- rule passes -----------------------------------------------------------------------

namespace {

VertexId opposite(const Mesh& m, HalfEdgeId h) { return m.origin(m.next(m.next(h))); }

// The third corner of the triangle on the other side of half-edge h's edge.
VertexId beyond(const Mesh& m, HalfEdgeId h) { return opposite(m, m.twin(h)); }

}  // namespace

std::uint32_t Subdivider::edgeSlot(HalfEdgeId h) const {
    return std::max(h.index(), mesh_->twin(h).index());
}

// The newest-first walk meets the higher half-edge of a pair first and computes the point
// there; the lower one finds it done.
template <typename Rule>
void Subdivider::forEachEdge(Rule rule) {
    edgePoints_.assign(oldHalfEdges_, Vector3());
    parallelFor(oldHalfEdges_, [this, &rule](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (stopEarly(i)) {
                return;
            }
            const HalfEdgeId h(static_cast<std::uint32_t>(i));
            if (mesh_->twin(h).index() < i) {
                edgePoints_[i] = rule(h);
            }
        }
    });
    endRulePass();
}

// Each old vertex's point by `rule(v, h)`, h a half-edge leaving v; a vertex no face uses
// keeps its position.
template <typename Rule>
void Subdivider::forEachVertex(Rule rule) {
    vertexPoints_.resize(oldVertices_);
    parallelFor(oldVertices_, [this, &rule](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (stopEarly(i)) {
                return;
            }
            const VertexId v(static_cast<std::uint32_t>(i));
            const HalfEdgeId h = mesh_->halfEdge(v);
            vertexPoints_[i] = h.valid() ? rule(v, h) : mesh_->position(v);
        }
    });
    endRulePass();
}

void Subdivider::computeLoopVertexPoints() {
    const Mesh& m = *mesh_;
    forEachVertex([&m](VertexId v, HalfEdgeId h) {
        // The turn follows the boundary links through the outside face, so a boundary
        // vertex counts its boundary neighbours too.
        Vector3 sum = m.position(m.origin(m.twin(h)));
        int n = 1;
        for (HalfEdgeId g = m.next(m.twin(h)); g != h; g = m.next(m.twin(g))) {
            sum += m.position(m.origin(m.twin(g)));
            ++n;
        }
        double beta = 0.1875;
        if (n > 3) {
            // 6.283185 rather than 2 pi at full precision: the weights are part of the results.
            const double c = 0.375 + 0.25 * std::cos(6.283185 / n);
            beta = (0.625 - c * c) / n;
        }
        return sum * beta + m.position(v) * (1.0 - n * beta);
    });
}

void Subdivider::computeLoopEdgePoints() {
    const Mesh& m = *mesh_;
    forEachEdge([&m](HalfEdgeId h) {
        const HalfEdgeId t = m.twin(h);
        const Vector3& a = m.position(m.origin(h));
        const Vector3& b = m.position(m.origin(t));
        Vector3 s;
        int k = 0;
        if (!Mesh::isOutside(m.face(h))) {
            s = s + m.position(opposite(m, h));
            k = 1;
        }
        if (!Mesh::isOutside(m.face(t))) {
            s = s + m.position(opposite(m, t));
            ++k;
        }
        if (k == 2) {
            return (a + b) * 0.375 + s * 0.125;
        }
        // A boundary edge: the missing opposite vertex is replaced by the edge's midpoint.
        s = s + (a + b) * 0.5;
        return (a + b) * 0.375 + s * 0.125;
    });
}

// The eight-point stencil, fixed weights whatever the valence; closed meshes only.
void Subdivider::computeButterflyEdgePoints() {
    const Mesh& m = *mesh_;
    forEachEdge([&m](HalfEdgeId h) {
        const HalfEdgeId t = m.twin(h);
        const Vector3& a = m.position(m.origin(h));
        const Vector3& b = m.position(m.origin(t));
        const Vector3& o1 = m.position(opposite(m, h));
        const Vector3& o2 = m.position(opposite(m, t));
        const Vector3& e1 = m.position(beyond(m, m.next(h)));
        const Vector3& e2 = m.position(beyond(m, m.next(m.next(h))));
        const Vector3& e3 = m.position(beyond(m, m.next(m.next(t))));
        const Vector3& e4 = m.position(beyond(m, m.next(t)));
        Vector3 p = (a + b) * 8.0;
        const Vector3 w = e1 + e2 + e3 + e4;
        p = p - w;
        p = p + (o1 + o2) * 2.0;
        return p * 0.0625;
    });
}

void Subdivider::computeFacePoints() {
    const Mesh& m = *mesh_;
    facePoints_.resize(oldFaces_);
    parallelFor(oldFaces_, [this, &m](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (stopEarly(i)) {
                return;
            }
            const HalfEdgeId start = m.halfEdge(FaceId(static_cast<std::uint32_t>(i)));
            Vector3 sum = m.position(m.origin(start));
            int n = 1;
            for (HalfEdgeId g = m.next(start); g != start; g = m.next(g)) {
                sum += m.position(m.origin(g));
                ++n;
            }
            facePoints_[i] = sum * (1.0 / n);
        }
    });
    endRulePass();
}

void Subdivider::computeCatmullClarkEdgePoints() {
    const Mesh& m = *mesh_;
    forEachEdge([this, &m](HalfEdgeId h) {
        const HalfEdgeId t = m.twin(h);
        const Vector3& a = m.position(m.origin(h));
        const Vector3& b = m.position(m.origin(t));
        const Vector3 p = a + b;
        Vector3 s;
        int k = 0;
        if (!Mesh::isOutside(m.face(h))) {
            s = s + facePoints_[m.face(h).index()];
            k = 1;
        }
        if (!Mesh::isOutside(m.face(t))) {
            s = s + facePoints_[m.face(t).index()];
            ++k;
        }
        if (k != 2) {
            // A boundary edge: the missing face point is replaced by the edge's midpoint.
            s = s + (a + b) * 0.5;
        }
        return (p + s) * 0.25;
    });
}

// (n - 2)/n of the vertex plus 1/n of (mean neighbour + mean face point); a boundary vertex
// takes the same formula over what it has, n neighbours and n - 1 faces.
void Subdivider::computeCatmullClarkVertexPoints() {
    const Mesh& m = *mesh_;
    forEachVertex([this, &m](VertexId v, HalfEdgeId h) {
        Vector3 neighbours;
        Vector3 faces;
        int n = 0;
        int b = 0;
        HalfEdgeId g = h;
        do {
            neighbours = neighbours + m.position(m.origin(m.twin(g)));
            ++n;
            if (!Mesh::isOutside(m.face(g))) {
                faces = faces + facePoints_[m.face(g).index()];
                ++b;
            }
            g = m.next(m.twin(g));
        } while (g != h);
        const double inverseN = 1.0 / n;
        const Vector3 scaledVertex = m.position(v) * (1.0 - 2.0 * inverseN);
        const Vector3 averages = neighbours * inverseN + faces * (1.0 / b);
        return scaledVertex + averages * inverseN;
    });
}

void Subdivider::computeMidpointEdgePoints() {
    const Mesh& m = *mesh_;
    forEachEdge([&m](HalfEdgeId h) {
        return (m.position(m.origin(h)) + m.position(m.origin(m.twin(h)))) * 0.5;
    });
}

void Subdivider::commitVertexPoints() {
    parallelFor(oldVertices_, [this](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            mesh_->position(VertexId(static_cast<std::uint32_t>(i))) = vertexPoints_[i];
        }
    });
}

// --- rebuilds --------------------------------------------------------------------------

// Only the faces that were there before the step are rebuilt; the new ones come after them.
template <typename Rebuild>
void Subdivider::rebuildFaces(Rebuild rebuild, double end) {
    progress_->beginPhase(rulePassesDone_ > 0 ? kRulePassesEnd : 0.0, end, oldFaces_);
    for (std::uint32_t i = oldFaces_; i-- > 0;) {
        const FaceId f(i);
        rebuild(f);
        progress_->advance(oldFaces_ - i);
    }
}

void Subdivider::rebuildTrianglesIntoFour(bool fromPoints) {
    if (rebuildFourSplitInParallel(fromPoints)) {
        return;
    }
    // A face holding both halves of an edge hands it to itself: only the face-by-face
    // rebuild does that.
    pending_.assign(oldHalfEdges_, PendingSplit{});
    if (fromPoints) {
        rebuildFaces([this](FaceId f) { splitTriangleFourFromPoints(f); });
    } else {
        rebuildFaces([this](FaceId f) { splitTriangleFour(f); });
    }
}

void Subdivider::rebuildIntoQuads() {
    if (rebuildQuadsInParallel()) {
        return;
    }
    pending_.assign(oldHalfEdges_, PendingSplit{});
    rebuildFaces([this](FaceId f) { splitFaceIntoQuads(f); });
}

FaceId Subdivider::makeTriangle(HalfEdgeId h, VertexId a, VertexId b, VertexId c) {
    Mesh& m = *mesh_;
    const FaceId f = m.addFace(h);
    const HalfEdgeId h1 = m.addHalfEdge(b, f);
    const HalfEdgeId h2 = m.addHalfEdge(c, f);
    m.setNext(h, h1);
    m.setNext(h1, h2);
    m.setNext(h2, h);
    m.setOrigin(h, a);
    m.setFace(h, f);
    return f;
}

FaceId Subdivider::makeQuad(HalfEdgeId h, VertexId a, VertexId b, VertexId c, VertexId d) {
    Mesh& m = *mesh_;
    const FaceId f = m.addFace(h);
    const HalfEdgeId h1 = m.addHalfEdge(b, f);
    const HalfEdgeId h2 = m.addHalfEdge(c, f);
    const HalfEdgeId h3 = m.addHalfEdge(d, f);
    m.setNext(h, h1);
    m.setNext(h1, h2);
    m.setNext(h2, h3);
    m.setNext(h3, h);
    m.setOrigin(h, a);
    m.setFace(h, f);
    return f;
}

// After the rebuild of a face, its old edge V -> W is two half-edges of that face:
//
//        firstHalf        secondHalf
//   V -------------> M -------------> W
//   V <------------- M <------------- W      (the other side, to be paired)
void Subdivider::stitchEdge(HalfEdgeId firstHalf, HalfEdgeId secondHalf, VertexId midpoint,
                                   std::uint32_t slot, bool waiting) {
    if (waiting) {
        // The other face ran the edge W -> V, so its halves pair crosswise with ours.
        const PendingSplit& other = pending_[slot];
        mesh_->linkTwins(firstHalf, other.secondHalf);
        mesh_->linkTwins(secondHalf, other.firstHalf);
        return;
    }
    if (Mesh::isOutside(mesh_->face(mesh_->twin(firstHalf)))) {
        splitBoundaryEdge(firstHalf, secondHalf, midpoint);
        return;
    }
    // A face holding both halves of the edge leaves two records here, the second in place
    // of the first, and neither is ever taken up: its halves stay unpaired (as they always
    // have: the recorded results rely on it), and the result has no fans to walk.
    unpairedHalves_ = unpairedHalves_ || pending_[slot].midpoint.valid();
    pending_[slot] = {midpoint, firstHalf, secondHalf};
}

// The boundary half-edge T (W -> V) keeps its origin and becomes the outer half of the
// second piece (W -> M); a new one N (M -> V) becomes the twin of the first piece, and the
// hole's loop runs W -> M -> V where it ran W -> V.
void Subdivider::splitBoundaryEdge(HalfEdgeId firstHalf, HalfEdgeId secondHalf, VertexId midpoint) {
    Mesh& m = *mesh_;
    const HalfEdgeId t = m.twin(firstHalf);
    m.linkTwins(t, secondHalf);
    const HalfEdgeId n = m.addHalfEdge(midpoint, Mesh::kOutside);
    m.linkTwins(n, firstHalf);
    m.setNext(n, m.next(t));
    m.setNext(t, n);
}

// Corner triangles on the old half-edges, the middle one on a new half-edge K:
//
//   V2
//   | \        corner 2: V2 M2 M1
//   M2--M1      corner 0: V0 M0 M2
//   | \ | \     corner 1: V1 M1 M0
//   V0--M0--V1  middle:   M1 M2 M0 (on K)
void Subdivider::buildFourTriangles(const HalfEdgeId h[3], const VertexId v[3], const VertexId m[3]) {
    Mesh& mesh = *mesh_;
    const HalfEdgeId k = mesh.addHalfEdge(VertexId(), FaceId());
    makeTriangle(h[0], v[0], m[0], m[2]);
    makeTriangle(h[1], v[1], m[1], m[0]);
    makeTriangle(h[2], v[2], m[2], m[1]);
    makeTriangle(k, m[1], m[2], m[0]);
    mesh.linkTwins(mesh.next(h[0]), mesh.next(k));
    mesh.linkTwins(mesh.next(h[1]), mesh.next(mesh.next(k)));
    mesh.linkTwins(mesh.next(h[2]), k);
    for (int i = 0; i < 3; ++i) {
        mesh.setHalfEdge(m[i], mesh.next(h[i]));
        mesh.setHalfEdge(v[i], h[i]);
    }
}

void Subdivider::splitTriangleFour(FaceId f) {
    Mesh& mesh = *mesh_;
    const HalfEdgeId h0 = mesh.halfEdge(f);
    const HalfEdgeId h[3] = {h0, mesh.next(h0), mesh.next(mesh.next(h0))};
    const VertexId v[3] = {mesh.origin(h[0]), mesh.origin(h[1]), mesh.origin(h[2])};
    const std::uint32_t slot[3] = {edgeSlot(h[0]), edgeSlot(h[1]), edgeSlot(h[2])};
    VertexId m[3];
    bool waiting[3];
    for (int i = 0; i < 3; ++i) {
        mesh.setHalfEdge(v[i], h[i]);
    }
    for (int i = 0; i < 3; ++i) {
        waiting[i] = pending_[slot[i]].midpoint.valid();
        m[i] = waiting[i] ? pending_[slot[i]].midpoint
                          : mesh.addVertex((mesh.position(v[i]) + mesh.position(v[(i + 1) % 3])) * 0.5);
    }
    buildFourTriangles(h, v, m);
    for (int i = 0; i < 3; ++i) {
        stitchEdge(h[i], mesh.next(mesh.next(h[(i + 1) % 3])), m[i], slot[i], waiting[i]);
    }
}

void Subdivider::splitTriangleFourFromPoints(FaceId f) {
    Mesh& mesh = *mesh_;
    const HalfEdgeId h0 = mesh.halfEdge(f);
    const HalfEdgeId h[3] = {h0, mesh.next(h0), mesh.next(mesh.next(h0))};
    const VertexId v[3] = {mesh.origin(h[0]), mesh.origin(h[1]), mesh.origin(h[2])};
    const std::uint32_t slot[3] = {edgeSlot(h[0]), edgeSlot(h[1]), edgeSlot(h[2])};
    VertexId m[3];
    bool waiting[3];
    for (int i = 0; i < 3; ++i) {
        mesh.setHalfEdge(v[i], h[i]);
    }
    for (int i = 0; i < 3; ++i) {
        waiting[i] = pending_[slot[i]].midpoint.valid();
        m[i] = waiting[i] ? pending_[slot[i]].midpoint : mesh.addVertex(edgePoints_[slot[i]]);
    }
    buildFourTriangles(h, v, m);
    for (int i = 0; i < 3; ++i) {
        stitchEdge(h[i], mesh.next(mesh.next(h[(i + 1) % 3])), m[i], slot[i], waiting[i]);
    }
}

// Quad k runs Vk -> Ck -> Fv -> Ck-1 on the old half-edge Hk, where Ck is the new vertex
// of edge k (Vk -> Vk+1) and Fv the face vertex:
//
//   Vk+1 ---- Ck ---- Vk
//     |       |       |
//   Ck+1 ---- Fv ---- Ck-1      (seen from outside, corners counter-clockwise)
void Subdivider::splitFaceIntoQuads(FaceId f) {
    Mesh& mesh = *mesh_;
    corners_.clear();
    slots_.clear();
    waiting_.clear();
    edgeVertices_.clear();
    const HalfEdgeId start = mesh.halfEdge(f);
    HalfEdgeId h = start;
    do {
        corners_.push_back(h);
        slots_.push_back(edgeSlot(h));
        h = mesh.next(h);
    } while (h != start);
    const int n = static_cast<int>(corners_.size());
    for (HalfEdgeId corner : corners_) {
        mesh.setHalfEdge(mesh.origin(corner), corner);
    }
    // Whether the other face of each edge was rebuilt is settled before any of this face's
    // edges is handed on.
    for (std::uint32_t slot : slots_) {
        const bool waiting = pending_[slot].midpoint.valid();
        waiting_.push_back(waiting ? 1 : 0);
        edgeVertices_.push_back(waiting ? pending_[slot].midpoint : mesh.addVertex(edgePoints_[slot]));
    }
    const VertexId fv = mesh.addVertex(facePoints_[f.index()]);

    auto at = [n](int k) { return ((k % n) + n) % n; };
    for (int k = 0; k < n; ++k) {
        makeQuad(corners_[k], mesh.origin(corners_[k]), edgeVertices_[k], fv, edgeVertices_[at(k - 1)]);
    }
    for (int k = 0; k < n; ++k) {
        mesh.linkTwins(mesh.next(corners_[at(k - 1)]), mesh.next(mesh.next(corners_[k])));
    }
    for (int k = 0; k < n; ++k) {
        mesh.setHalfEdge(edgeVertices_[k], mesh.next(mesh.twin(mesh.next(corners_[k]))));
    }
    mesh.setHalfEdge(fv, mesh.next(mesh.next(corners_[0])));
    for (int k = 0; k < n; ++k) {
        const HalfEdgeId second = mesh.next(mesh.next(mesh.next(corners_[at(k + 1)])));
        stitchEdge(corners_[k], second, edgeVertices_[k], slots_[k], waiting_[k] != 0);
    }
}

namespace {

// Multiplications by the doubles nearest 1/3 and 1/6, never divisions: the results are
// compared bit for bit.
constexpr double kOneThird = 1.0 / 3.0;
constexpr double kOneSixth = 1.0 / 6.0;

}  // namespace

// The edge control point of the cubic point-normal triangle nearer a: the thirds point
// pulled onto a's tangent plane.
Vector3 Subdivider::pnEdgePoint(VertexId a, VertexId b) const {
    const Mesh& m = *mesh_;
    const Vector3& na = m.normal(a);
    const double w = (m.position(b) - m.position(a)).dot(na);
    return (m.position(a) * 2.0 + m.position(b) + na * -w) * kOneThird;
}

// Corner triangles on the old half-edges, a fan of six around Q on N0..N5:
//
//                    V2
//                  P4  P3
//               P5   Q   P2
//             V0   P0  P1   V1
//
// Pi+1 follows Pi around the triangle; on edge i, P2i is nearer Vi.
void Subdivider::splitTriangleNine(FaceId f, bool pn) {
    Mesh& mesh = *mesh_;
    const HalfEdgeId h0 = mesh.halfEdge(f);
    const HalfEdgeId h[3] = {h0, mesh.next(h0), mesh.next(mesh.next(h0))};
    const VertexId v[3] = {mesh.origin(h[0]), mesh.origin(h[1]), mesh.origin(h[2])};
    const std::uint32_t slot[3] = {edgeSlot(h[0]), edgeSlot(h[1]), edgeSlot(h[2])};
    VertexId p[6];
    bool waiting[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        mesh.setHalfEdge(v[i], h[i]);
    }
    for (int i = 0; i < 3; ++i) {
        if (const PendingThirds& r = thirds_[slot[i]]; r.nearPoint.valid()) {
            // The other face ran the edge the other way round.
            waiting[i] = true;
            p[2 * i] = r.farPoint;
            p[2 * i + 1] = r.nearPoint;
            continue;
        }
        const VertexId a = v[i];
        const VertexId b = v[(i + 1) % 3];
        if (pn) {
            p[2 * i] = mesh.addVertex(pnEdgePoint(a, b));
            p[2 * i + 1] = mesh.addVertex(pnEdgePoint(b, a));
        } else {
            p[2 * i] = mesh.addVertex(mesh.position(a).lerp(mesh.position(b), kOneThird));
            p[2 * i + 1] = mesh.addVertex(mesh.position(b).lerp(mesh.position(a), kOneThird));
        }
    }

    const Vector3 centroid = (mesh.position(v[0]) + mesh.position(v[1]) + mesh.position(v[2])) * kOneThird;
    VertexId q;
    if (pn) {
        // Lifted off the flat centroid by half the edge points' mean offset from it.
        const Vector3 e = (mesh.position(p[0]) + mesh.position(p[1]) + mesh.position(p[2]) + mesh.position(p[3]) +
                           mesh.position(p[4]) + mesh.position(p[5])) *
                          kOneSixth;
        q = mesh.addVertex(e + (e - centroid) * 0.5);
    } else {
        q = mesh.addVertex(centroid);
    }

    HalfEdgeId n[6];
    for (auto& spoke : n) {
        spoke = mesh.addHalfEdge(VertexId(), FaceId());
    }
    for (int i = 0; i < 3; ++i) {
        makeTriangle(h[i], v[i], p[2 * i], p[(2 * i + 5) % 6]);
    }
    for (int k = 0; k < 6; ++k) {
        makeTriangle(n[k], q, p[k], p[(k + 1) % 6]);
    }

    mesh.linkTwins(mesh.next(h[0]), mesh.next(n[5]));
    mesh.linkTwins(mesh.next(h[1]), mesh.next(n[1]));
    mesh.linkTwins(mesh.next(h[2]), mesh.next(n[3]));
    for (int k = 0; k < 6; ++k) {
        mesh.linkTwins(n[k], mesh.next(mesh.next(n[(k + 5) % 6])));
    }

    // Even points anchor on the middle third of their edge, odd ones on the last third.
    for (int k = 0; k < 6; k += 2) {
        mesh.setHalfEdge(p[k], mesh.next(n[k]));
        mesh.setHalfEdge(p[k + 1], mesh.next(mesh.twin(mesh.next(n[k + 1]))));
    }
    mesh.setHalfEdge(q, n[0]);

    for (int i = 0; i < 3; ++i) {
        const HalfEdgeId first = h[i];
        const HalfEdgeId middle = mesh.halfEdge(p[2 * i]);
        const HalfEdgeId last = mesh.halfEdge(p[2 * i + 1]);
        PendingThirds& r = thirds_[slot[i]];
        if (waiting[i]) {
            mesh.linkTwins(first, r.lastThird);
            mesh.linkTwins(middle, r.middleThird);
            mesh.linkTwins(last, r.firstThird);
        } else if (const HalfEdgeId t = mesh.twin(first); Mesh::isOutside(mesh.face(t))) {
            // T (Vi+1 -> Vi) keeps its origin and now ends at P2i+1; the loop runs
            // Vi+1 -> P2i+1 -> P2i -> Vi.
            mesh.linkTwins(t, last);
            const HalfEdgeId a = mesh.addHalfEdge(p[2 * i + 1], Mesh::kOutside);
            mesh.linkTwins(a, middle);
            const HalfEdgeId b = mesh.addHalfEdge(p[2 * i], Mesh::kOutside);
            mesh.linkTwins(b, first);
            mesh.setNext(b, mesh.next(t));
            mesh.setNext(a, b);
            mesh.setNext(t, a);
        } else {
            r = {p[2 * i], p[2 * i + 1], first, middle, last};
        }
    }
}

}  // namespace tessary
