#include "subdivision/subdivider.h"

#include <atomic>
#include <optional>

#include "mesh/parallel_for.h"
#include "subdivision/rebuild_handles.h"
#include "subdivision/subdivided_colors.h"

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
    // The step itself runs without colours; a mesh without them pays only this test. With
    // them, the bar is shared out evenly between the step and the colour steps.
    std::optional<SubdividedColors> colors;
    std::optional<Progress::Scope> share;
    if (mesh.hasVertexColors() || mesh.hasFaceColors()) {
        colors.emplace(mesh, scheme);
        share.emplace(progress, 0.0, 1.0 / (1 + colors->colorSteps()));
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
    if (colors) {
        share.reset();
        colors->apply(mesh, progress);
    }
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
            // The positions are computed during the rebuild: no rule passes.
            rebuildTrianglesIntoNine(false);
            break;
        case SubdivisionScheme::PnSplit:
            rebuildTrianglesIntoNine(true);
            break;
        case SubdivisionScheme::DooSabin:
            beginRulePasses(1);
            computeDooSabinCornerPoints();
            rebuildDooSabin();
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
    std::atomic<std::size_t> boundaryHalves{0};
    parallelFor(oldHalfEdges_, [&m, &boundaryHalves](std::size_t begin, std::size_t end) {
        std::size_t n = 0;
        for (std::size_t i = begin; i < end; ++i) {
            n += m.isBoundary(HalfEdgeId(static_cast<std::uint32_t>(i))) ? 1 : 0;
        }
        boundaryHalves.fetch_add(n, std::memory_order_relaxed);
    });
    const std::size_t corners = oldHalfEdges_ - boundaryHalves.load();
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
    {
        // The bounds and the position sum are one sequential pass over the final positions,
        // which the normals only read: it runs beside them rather than after.
        Mesh& m = *mesh_;
        const auto bounds = startBeside([&m] { m.computeBounds(); });
        progress_->beginPhase(0.94, 0.97, 1);
        m.computeFaceNormals();
        progress_->endPhase();
        progress_->beginPhase(0.97, 0.995, 1);
        m.computeVertexNormals(!unpairedHalves_);
        progress_->endPhase();
    }
    progress_->beginPhase(0.995, 1.0, 1);
    progress_->endPhase();
    mesh_ = nullptr;
}

void Subdivider::releaseSideArrays() {
    vertexPoints_.release();
    edgePoints_.release();
    facePoints_.release();
    cornerPoints_.release();
    pending_.release();
    thirds_.release();
}

// Threads of a rule pass look at the cancel request every few thousand records.
bool Subdivider::stopEarly(std::size_t i) const {
    return i % 4096 == 0 && progress_->cancelRequested();
}

void Subdivider::beginRulePasses(int passes) {
    progress_->beginPhase(0.0, kRulePassesEnd, static_cast<std::uint64_t>(passes));
}

// The threads of the pass have joined: a check point (each pass is a mark of its own).
void Subdivider::endRulePass() {
    progress_->advance(static_cast<std::uint64_t>(++rulePassesDone_));
}

// A rebuild's part of the bar starts after the rule passes, if there were any.
double Subdivider::rebuildBegin() const {
    return rulePassesDone_ > 0 ? kRulePassesEnd : 0.0;
}

void Subdivider::commitVertexPoints() {
    parallelFor(oldVertices_, [this](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const VertexId v(static_cast<std::uint32_t>(i));
            mesh_->position(v) = vertexPoints_[v];
        }
    });
}

HalfEdgeId Subdivider::edgeSlot(HalfEdgeId h) const {
    return tessary::edgeSlot(*mesh_, h);
}

// --- building blocks -------------------------------------------------------------------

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
void Subdivider::stitchEdge(HalfEdgeId firstHalf, HalfEdgeId secondHalf, VertexId midpoint, HalfEdgeId slot,
                            bool waiting) {
    if (waiting) {
        // The other face ran the edge W -> V, so its halves pair crosswise with ours.
        const PendingSplit& other = pending_[slot];
        mesh_->linkTwins(firstHalf, other.secondHalf);
        mesh_->linkTwins(secondHalf, other.firstHalf);
        return;
    }
    if (mesh_->isBoundary(mesh_->twin(firstHalf))) {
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

}  // namespace tessary
