// The rebuild of 4-Split, Loop and Butterfly on all cores, with the records, handles and
// links of the face-by-face rebuild (splitTriangleFour and splitTriangleFourFromPoints).
//
// Faces are rebuilt newest first, so what each face creates is known before any is rebuilt:
// four faces, nine half-edges and one more per boundary edge, and a vertex for each edge that
// it is the first of its faces to split (the other face is older, or there is none). Prefix
// sums of those counts give every face the handles of its records, and every old half-edge
// the handle of the half that pairs with the other face's, so each face builds and links its
// own records without waiting for any other:
//
//   - a face writes only its own records: its old half-edges, its new ones, its new vertices
//     and faces, and the boundary half-edges beside it;
//   - of a split edge both faces set the twins of their own halves, crosswise;
//   - a vertex keeps the half-edge that the last face to touch it gave it: an old vertex
//     its corner in its oldest face, an edge vertex the first piece of the edge in the
//     older face of the two (or its only one). Those are set by one face each, or after.
#include <algorithm>
#include <atomic>
#include <bit>

#include "mesh/parallel_for.h"
#include "subdivision/subdivider.h"

namespace tessary {

namespace {

// Offsets in a face's block of half-edges: K, then each corner triangle's two new ones, then
// the middle triangle's, then a boundary half-edge per boundary edge.
constexpr std::uint32_t kSecondHalf[3] = {4, 6, 2};   // the half M_i -> V_i+1 of edge i
constexpr std::uint32_t kBlock = 9;

}  // namespace

bool Subdivider::rebuildFourSplitInParallel(bool fromPoints) {
    Mesh& m = *mesh_;
    const std::uint32_t faces = oldFaces_;

    // What each face creates: bit i of `firstOf` says the face is the first to split edge i.
    std::vector<std::uint8_t> firstOf(faces);
    std::vector<std::uint8_t> boundaryOf(faces);
    std::atomic<bool> holdsBothHalves{false};
    parallelFor(faces, [&](std::size_t begin, std::size_t end) {
        bool both = false;
        for (std::size_t f = begin; f < end; ++f) {
            const HalfEdgeId h0 = m.halfEdge(FaceId(static_cast<std::uint32_t>(f)));
            const HalfEdgeId h[3] = {h0, m.next(h0), m.next(m.next(h0))};
            std::uint8_t first = 0;
            std::uint8_t boundary = 0;
            for (int i = 0; i < 3; ++i) {
                const FaceId other = m.face(m.twin(h[i]));
                if (Mesh::isOutside(other)) {
                    first |= static_cast<std::uint8_t>(1U << i);
                    boundary |= static_cast<std::uint8_t>(1U << i);
                } else if (other.index() == f) {
                    both = true;
                } else if (other.index() < f) {
                    first |= static_cast<std::uint8_t>(1U << i);
                }
            }
            firstOf[f] = first;
            boundaryOf[f] = boundary;
        }
        if (both) {
            holdsBothHalves.store(true, std::memory_order_relaxed);
        }
    });
    progress_->checkCancel();
    if (holdsBothHalves.load(std::memory_order_relaxed)) {
        return false;
    }

    // Handles, in rebuild order (newest face first).
    std::vector<std::uint32_t> vertexBase(faces);
    std::vector<std::uint32_t> halfEdgeBase(faces);
    std::uint32_t vertices = oldVertices_;
    std::uint32_t halfEdges = oldHalfEdges_;
    for (std::uint32_t f = faces; f-- > 0;) {
        vertexBase[f] = vertices;
        halfEdgeBase[f] = halfEdges;
        vertices += static_cast<std::uint32_t>(std::popcount(firstOf[f]));
        halfEdges += kBlock + static_cast<std::uint32_t>(std::popcount(boundaryOf[f]));
    }
    auto faceBase = [this](std::uint32_t f) { return oldFaces_ + 4 * (oldFaces_ - 1 - f); };

    // Per old half-edge, the half that pairs with the other side's; per edge slot, the
    // vertex made by its first face.
    std::vector<HalfEdgeId> secondHalf(oldHalfEdges_);
    std::vector<VertexId> edgeVertex(oldHalfEdges_);
    parallelFor(faces, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const auto f = static_cast<std::uint32_t>(i);
            const HalfEdgeId h0 = m.halfEdge(FaceId(f));
            const HalfEdgeId h[3] = {h0, m.next(h0), m.next(m.next(h0))};
            std::uint32_t made = 0;
            for (int k = 0; k < 3; ++k) {
                secondHalf[h[k].index()] = HalfEdgeId(halfEdgeBase[f] + kSecondHalf[k]);
                if ((firstOf[f] >> k) & 1U) {
                    edgeVertex[edgeSlot(h[k])] = VertexId(vertexBase[f] + made++);
                }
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

    m.resizeRecords(vertices, halfEdges, oldFaces_ + 4 * std::size_t{faces});
    auto rebuildFace = [&](std::size_t i) {
        const auto f = static_cast<std::uint32_t>(i);
        const HalfEdgeId h0 = m.halfEdge(FaceId(f));
        const HalfEdgeId h[3] = {h0, m.next(h0), m.next(m.next(h0))};
        const VertexId v[3] = {m.origin(h[0]), m.origin(h[1]), m.origin(h[2])};
        const HalfEdgeId twin[3] = {m.twin(h[0]), m.twin(h[1]), m.twin(h[2])};
        VertexId mid[3];
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t slot = std::max(h[k].index(), twin[k].index());
            mid[k] = edgeVertex[slot];
            if ((firstOf[f] >> k) & 1U) {
                m.position(mid[k]) = fromPoints
                                         ? edgePoints_[slot]
                                         : (m.position(v[k]) + m.position(v[(k + 1) % 3])) * 0.5;
            }
        }
        const std::uint32_t base = halfEdgeBase[f];
        auto own = [base](std::uint32_t offset) { return HalfEdgeId(base + offset); };
        const HalfEdgeId k = own(0);
        // Corner triangle i on h[i]: V_i M_i M_i-1; the middle one on K: M1 M2 M0.
        const VertexId corner[4][3] = {{v[0], mid[0], mid[2]},
                                       {v[1], mid[1], mid[0]},
                                       {v[2], mid[2], mid[1]},
                                       {mid[1], mid[2], mid[0]}};
        const HalfEdgeId first[4] = {h[0], h[1], h[2], k};
        for (std::uint32_t t = 0; t < 4; ++t) {
            const FaceId face(faceBase(f) + t);
            const HalfEdgeId a = first[t];
            const HalfEdgeId b = own(1 + 2 * t);
            const HalfEdgeId c = own(2 + 2 * t);
            m.setHalfEdge(face, a);
            m.setNext(a, b);
            m.setNext(b, c);
            m.setNext(c, a);
            m.setOrigin(a, corner[t][0]);
            m.setOrigin(b, corner[t][1]);
            m.setOrigin(c, corner[t][2]);
            m.setFace(a, face);
            m.setFace(b, face);
            m.setFace(c, face);
        }
        m.linkTwins(own(1), own(7));
        m.linkTwins(own(3), own(8));
        m.linkTwins(own(5), k);

        std::uint32_t boundaryMade = 0;
        for (int e = 0; e < 3; ++e) {
            const HalfEdgeId firstHalf = h[e];
            const HalfEdgeId second = own(kSecondHalf[e]);
            const HalfEdgeId t = twin[e];
            if ((boundaryOf[f] >> e) & 1U) {
                // T (W -> V) becomes the outer half of the second piece, a new N (M -> V)
                // the twin of the first; the hole's loop runs W -> M -> V.
                const HalfEdgeId n = own(kBlock + boundaryMade++);
                m.linkTwins(t, second);
                m.setOrigin(n, mid[e]);
                m.setFace(n, Mesh::kOutside);
                m.linkTwins(n, firstHalf);
                m.setNext(n, m.next(t));
                m.setNext(t, n);
                m.setHalfEdge(mid[e], m.next(firstHalf));
                continue;
            }
            // The other face ran the edge W -> V: our halves pair crosswise with its.
            m.setTwin(firstHalf, secondHalf[t.index()]);
            m.setTwin(second, t);
            if (((firstOf[f] >> e) & 1U) == 0) {
                m.setHalfEdge(mid[e], m.next(firstHalf));
            }
        }
    };
    // In a few dozen blocks, each on all cores, so that the bar moves and a cancel is seen.
    const std::size_t block = std::max<std::size_t>(256, faces / 32);
    progress_->beginPhase(rulePassesDone_ > 0 ? kRulePassesEnd : 0.0, kRebuildEnd, faces);
    for (std::size_t blockBegin = 0; blockBegin < faces; blockBegin += block) {
        const std::size_t blockEnd = std::min<std::size_t>(faces, blockBegin + block);
        parallelFor(blockEnd - blockBegin, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = blockBegin + begin; i < blockBegin + end; ++i) {
                rebuildFace(i);
            }
        }, 512);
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
