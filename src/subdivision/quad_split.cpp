// The rebuild of Catmull-Clark and Quad-Split on all cores, with the records, handles and
// links of the face-by-face rebuild (splitFaceIntoQuads), counted up front as for the
// triangle schemes (four_split.cpp): a face of n corners makes n quads, 3n half-edges
// and one more per boundary edge, a vertex for each edge it is the first to split, then its
// face vertex. Each face then builds and links its own records only.
#include <algorithm>
#include <array>
#include <atomic>

#include "mesh/parallel_for.h"
#include "subdivision/rebuild_handles.h"
#include "subdivision/subdivider.h"

namespace tessary {

namespace {

// What the face of an old half-edge does with its edge.
enum EdgeRole : std::uint8_t {
    kSecondToSplit = 0,  // the other face, older, split it first
    kFirstToSplit = 1,
    kBoundary = 2,  // split and paired at once (also the first to split)
};

}  // namespace

bool Subdivider::rebuildQuadsInParallel() {
    Mesh& m = *mesh_;
    const std::uint32_t faces = oldFaces_;

    // Roles per old half-edge, and what each face makes.
    std::vector<std::uint8_t> role(oldHalfEdges_, kSecondToSplit);
    std::vector<std::uint32_t> cornerCount(faces);
    std::vector<std::uint32_t> vertexCount(faces);
    std::vector<std::uint32_t> halfEdgeCount(faces);
    std::atomic<bool> holdsBothHalves{false};
    parallelFor(faces, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const auto f = static_cast<std::uint32_t>(i);
            std::uint32_t corners = 0;
            std::uint32_t made = 0;
            std::uint32_t boundary = 0;
            for (HalfEdgeId h : m.faceLoop(FaceId(f))) {
                ++corners;
                const FaceId other = m.face(m.twin(h));
                std::uint8_t r = kSecondToSplit;
                if (Mesh::isOutside(other)) {
                    r = kBoundary;
                    ++boundary;
                } else if (other.index() == f) {
                    holdsBothHalves.store(true, std::memory_order_relaxed);
                } else if (other.index() < f) {
                    r = kFirstToSplit;
                }
                made += r != kSecondToSplit ? 1 : 0;
                role[h.index()] = r;
            }
            cornerCount[f] = corners;
            vertexCount[f] = made + 1;
            halfEdgeCount[f] = 3 * corners + boundary;
        }
    });
    progress_->checkCancel();
    if (holdsBothHalves.load(std::memory_order_relaxed)) {
        return false;
    }

    // Handles, in rebuild order (newest face first).
    const RebuildHandles handles = handlesInRebuildOrder(faces, oldVertices_, oldHalfEdges_, [&](std::uint32_t f) {
        return std::array<std::uint32_t, 3>{vertexCount[f], halfEdgeCount[f], cornerCount[f]};
    });
    const std::vector<std::uint32_t>& vertexBase = handles.vertexBase;
    const std::vector<std::uint32_t>& halfEdgeBase = handles.halfEdgeBase;
    const std::vector<std::uint32_t>& faceBase = handles.faceBase;
    std::vector<std::uint32_t>().swap(cornerCount);
    std::vector<std::uint32_t>().swap(vertexCount);
    std::vector<std::uint32_t>().swap(halfEdgeCount);

    // Quad k of a face runs V_k -> C_k -> F -> C_k-1 on its old half-edge H_k and its new
    // half-edges 3k, 3k + 1, 3k + 2 of the face's block. Per old half-edge H_k: the half of
    // its edge that pairs with the other side's, C_k -> V_k+1, the last new one of quad k+1.
    // Per edge slot: the vertex made by the first face.
    std::vector<HalfEdgeId> secondHalf(oldHalfEdges_);
    std::vector<VertexId> edgeVertex(oldHalfEdges_);
    parallelFor(faces, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const auto f = static_cast<std::uint32_t>(i);
            const FaceId face(f);
            std::uint32_t n = 0;
            for (HalfEdgeId h : m.faceLoop(face)) {
                (void)h;
                ++n;
            }
            std::uint32_t k = 0;
            std::uint32_t made = 0;
            for (HalfEdgeId h : m.faceLoop(face)) {
                secondHalf[h.index()] = HalfEdgeId(halfEdgeBase[f] + 3 * ((k + 1) % n) + 2);
                if (role[h.index()] != kSecondToSplit) {
                    edgeVertex[edgeSlot(h)] = VertexId(vertexBase[f] + made++);
                }
                ++k;
            }
        }
    });
    progress_->checkCancel();

    // Old vertices: the corner in the oldest face around them (the walk reads old links).
    std::vector<HalfEdgeId> vertexAnchor(oldVertices_);
    parallelFor(oldVertices_, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const VertexId v(static_cast<std::uint32_t>(i));
            HalfEdgeId best = m.halfEdge(v);
            std::uint32_t oldest = RecordId<void>::kNone;
            for (HalfEdgeId g : m.halfEdgesAround(v)) {
                const FaceId f = m.face(g);
                if (!Mesh::isOutside(f) && f.index() < oldest) {
                    oldest = f.index();
                    best = g;
                }
            }
            vertexAnchor[i] = best;
        }
    });
    progress_->checkCancel();

    m.resizeRecords(handles.vertices, handles.halfEdges, handles.faces);
    auto rebuildFace = [&](std::size_t i, std::vector<HalfEdgeId>& corners, std::vector<HalfEdgeId>& twins,
                           std::vector<VertexId>& edgeVertices) {
        const auto f = static_cast<std::uint32_t>(i);
        corners.clear();
        twins.clear();
        edgeVertices.clear();
        for (HalfEdgeId h : m.faceLoop(FaceId(f))) {
            corners.push_back(h);
            twins.push_back(m.twin(h));
        }
        const auto n = static_cast<std::uint32_t>(corners.size());
        std::uint32_t made = 0;
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::uint32_t slot = std::max(corners[k].index(), twins[k].index());
            if (role[corners[k].index()] != kSecondToSplit) {
                const VertexId c(vertexBase[f] + made++);
                m.position(c) = edgePoints_[slot];
                edgeVertices.push_back(c);
            } else {
                edgeVertices.push_back(edgeVertex[slot]);
            }
        }
        const VertexId fv(vertexBase[f] + made);
        m.position(fv) = facePoints_[f];

        const std::uint32_t base = halfEdgeBase[f];
        auto own = [base](std::uint32_t k, std::uint32_t j) { return HalfEdgeId(base + 3 * k + j); };
        auto before = [n](std::uint32_t k) { return (k + n - 1) % n; };
        for (std::uint32_t k = 0; k < n; ++k) {
            const FaceId quad(faceBase[f] + k);
            const HalfEdgeId h = corners[k];
            const VertexId origin = m.origin(h);
            const HalfEdgeId q[4] = {h, own(k, 0), own(k, 1), own(k, 2)};
            const VertexId at[4] = {origin, edgeVertices[k], fv, edgeVertices[before(k)]};
            m.setHalfEdge(quad, h);
            for (int j = 0; j < 4; ++j) {
                m.setNext(q[j], q[(j + 1) % 4]);
                m.setOrigin(q[j], at[j]);
                m.setFace(q[j], quad);
            }
        }
        // The spokes: each quad's first new half-edge pairs with the second of the next quad.
        for (std::uint32_t k = 0; k < n; ++k) {
            m.linkTwins(own(before(k), 0), own(k, 1));
        }
        for (std::uint32_t k = 0; k < n; ++k) {
            if (role[corners[k].index()] != kFirstToSplit) {
                m.setHalfEdge(edgeVertices[k], own((k + 1) % n, 2));
            }
        }
        m.setHalfEdge(fv, own(0, 1));

        std::uint32_t boundaryMade = 0;
        for (std::uint32_t k = 0; k < n; ++k) {
            const HalfEdgeId firstHalf = corners[k];
            const HalfEdgeId second = own((k + 1) % n, 2);
            const HalfEdgeId t = twins[k];
            if (role[firstHalf.index()] == kBoundary) {
                // T (W -> V) becomes the outer half of the second piece, a new N (M -> V)
                // the twin of the first; the hole's loop runs W -> M -> V.
                const HalfEdgeId nHalf(base + 3 * n + boundaryMade++);
                m.linkTwins(t, second);
                m.setOrigin(nHalf, edgeVertices[k]);
                m.setFace(nHalf, Mesh::kOutside);
                m.linkTwins(nHalf, firstHalf);
                m.setNext(nHalf, m.next(t));
                m.setNext(t, nHalf);
                continue;
            }
            // The other face ran the edge W -> V: our halves pair crosswise with its.
            m.setTwin(firstHalf, secondHalf[t.index()]);
            m.setTwin(second, t);
        }
    };

    // In a few dozen blocks, each on all cores, so that the bar moves and a cancel is seen.
    const std::size_t block = std::max<std::size_t>(128, faces / 64);
    progress_->beginPhase(kRulePassesEnd, kRebuildEnd, faces);
    for (std::size_t blockBegin = 0; blockBegin < faces; blockBegin += block) {
        const std::size_t blockEnd = std::min<std::size_t>(faces, blockBegin + block);
        parallelFor(
            blockEnd - blockBegin,
            [&](std::size_t begin, std::size_t end) {
                std::vector<HalfEdgeId> corners;
                std::vector<HalfEdgeId> twins;
                std::vector<VertexId> edgeVertices;
                for (std::size_t i = blockBegin + begin; i < blockBegin + end; ++i) {
                    rebuildFace(i, corners, twins, edgeVertices);
                }
            },
            512);
        progress_->advance(blockEnd);
    }
    parallelFor(oldVertices_, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            m.setHalfEdge(VertexId(static_cast<std::uint32_t>(i)), vertexAnchor[i]);
        }
    });
    return true;
}

}  // namespace tessary
