// Doo-Sabin on the mesh: every face shrinks towards its corners (one new vertex per
// corner), every old edge becomes a quad between the two shrunk faces beside it, and every
// old vertex becomes a face closing the hole it leaves. All old vertices go.
//
// The old half-edges stay with their face: with their `next` links unchanged they form the
// shrunk face over the new vertices. Edge quads are built through the old twin links when
// the second face of the edge is rebuilt, and the vertex faces are found afterwards as the
// loops of half-edges left without a twin.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "mesh/parallel_for.h"
#include "subdivision/rebuild_handles.h"
#include "subdivision/subdivider.h"

namespace tessary {

namespace {

// Up to this many corners each new corner is the weighted sum of all the face's corners,
// term by term in corner order (n * n terms, the results every stored file was made with).
// Larger faces take the same weights through sums over the face: linear in n, equal up to
// rounding in the last bits.
constexpr int kMaxCornersSummedTermByTerm = 128;

// The weights of one corner count, row j holding corner j's weights, made once per count a
// thread meets.
class WeightTables {
public:
    const std::vector<double>& of(int n) {
        std::vector<double>& table = tables_[static_cast<std::size_t>(n)];
        if (table.empty()) {
            table.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
            for (int j = 0; j < n; ++j) {
                for (int k = 0; k < n; ++k) {
                    table[static_cast<std::size_t>(j * n + k)] = Subdivider::dooSabinWeight(j, k, n);
                }
            }
        }
        return table;
    }

private:
    std::vector<std::vector<double>> tables_ = std::vector<std::vector<double>>(kMaxCornersSummedTermByTerm + 1);
};

// With a_k = k * 6.283 / n, the weight of corner k in corner j is (2 cos(a_j - a_k) + 3) / 4n,
// plus 1/4 when j = k. Expanding cos(a_j - a_k) = cos a_j cos a_k + sin a_j sin a_k, corner j
// is P_j / 4 + (3 T + 2 (cos a_j C + sin a_j S)) / 4n with T, C, S the sums of P_k, P_k cos a_k
// and P_k sin a_k over the face.
void largeFaceCornerPoints(const Mesh& m, const std::vector<HalfEdgeId>& corners, std::vector<double>& cosines,
                           std::vector<double>& sines, std::vector<Vector3>& out) {
    const int n = static_cast<int>(corners.size());
    cosines.resize(corners.size());
    sines.resize(corners.size());
    Vector3 total;
    Vector3 cosineSum;
    Vector3 sineSum;
    for (int k = 0; k < n; ++k) {
        const auto at = static_cast<std::size_t>(k);
        const double angle = static_cast<double>(k) * 6.283 / static_cast<double>(n);
        cosines[at] = std::cos(angle);
        sines[at] = std::sin(angle);
        const Vector3& p = m.position(m.origin(corners[at]));
        total = total + p;
        cosineSum = cosineSum + p * cosines[at];
        sineSum = sineSum + p * sines[at];
    }
    const double scale = 1.0 / static_cast<double>(4 * n);
    for (int j = 0; j < n; ++j) {
        const auto at = static_cast<std::size_t>(j);
        const Vector3 wave = cosineSum * cosines[at] + sineSum * sines[at];
        out[corners[at].index()] = m.position(m.origin(corners[at])) * 0.25 + (total * 3.0 + wave * 2.0) * scale;
    }
}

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

// Each face's corner points depend on that face alone; each is computed by one thread.
void Subdivider::computeDooSabinCornerPoints() {
    const Mesh& m = *mesh_;
    cornerPoints_.assign(oldHalfEdges_, Vector3());
    parallelFor(
        oldFaces_,
        [this, &m](std::size_t begin, std::size_t end) {
            WeightTables weights;
            std::vector<HalfEdgeId> corners;
            std::vector<double> cosines;
            std::vector<double> sines;
            for (std::size_t i = begin; i < end; ++i) {
                if (stopEarly(i)) {
                    return;
                }
                corners.clear();
                for (HalfEdgeId h : m.faceLoop(FaceId(static_cast<std::uint32_t>(i)))) {
                    corners.push_back(h);
                }
                const int n = static_cast<int>(corners.size());
                if (n > kMaxCornersSummedTermByTerm) {
                    largeFaceCornerPoints(m, corners, cosines, sines, cornerPoints_);
                    continue;
                }
                const std::vector<double>& w = weights.of(n);
                for (int j = 0; j < n; ++j) {
                    Vector3 p;
                    for (int k = 0; k < n; ++k) {
                        p = p + m.position(m.origin(corners[static_cast<std::size_t>(k)])) *
                                    w[static_cast<std::size_t>(j * n + k)];
                    }
                    cornerPoints_[corners[static_cast<std::size_t>(j)].index()] = p;
                }
            }
        },
        4096);
    endRulePass();
}

// The neighbour across an old edge was rebuilt already when its half-edge names a face
// made in this step, so the edge quad between the two is built now (the outside face of an
// open mesh counts as rebuilt):
//
//        q (this face)              N1 = new twin of q
//   Y' <------------- X'        Y' -----------> X'
//                                 ^             |
//                              s2 |             | s1
//                                 |             v
//   Y  -------------> X         Y  <----------- X
//        s (neighbour)              N2 = new twin of s
void Subdivider::shrinkFace(FaceId oldFace) {
    Mesh& m = *mesh_;
    const HalfEdgeId first = m.halfEdge(oldFace);
    const FaceId shrunk = m.addFace(first);
    HalfEdgeId p = first;
    do {
        const VertexId v = m.addVertex(cornerPoints_[p.index()]);
        m.setHalfEdge(v, p);
        m.setOrigin(p, v);
        m.setFace(p, shrunk);
        p = m.next(p);
    } while (p != first);
    HalfEdgeId q = first;
    do {
        const HalfEdgeId s = m.twin(q);
        const FaceId beside = m.face(s);
        if (Mesh::isOutside(beside) || beside.index() >= oldFaces_) {
            const HalfEdgeId n1 = m.addHalfEdge(VertexId(), FaceId());
            const HalfEdgeId n2 = m.addHalfEdge(VertexId(), FaceId());
            m.linkTwins(n1, q);
            m.linkTwins(n2, s);
            makeQuadFromPair(n1, n2, m.origin(m.next(q)), m.origin(q), m.origin(m.next(s)), m.origin(s));
        }
        q = m.next(q);
    } while (q != first);
}

// The shrink on all cores, counted up front as the other rebuilds are: a face makes its
// shrunk face, a vertex per corner, and a quad (a face and four half-edges) for each edge
// whose other face is newer. Each face writes its own records, and of each old edge it
// builds the quad of, the twin of the newer face's half-edge. False, with nothing done, on
// an open mesh or where a face holds both halves of an edge: the face-by-face shrink
// handles those.
bool Subdivider::shrinkFacesInParallel() {
    Mesh& m = *mesh_;
    const std::uint32_t faces = oldFaces_;
    std::vector<std::uint8_t> buildsQuad(oldHalfEdges_, 0);
    std::vector<std::uint32_t> cornerCount(faces);
    std::vector<std::uint32_t> quadCount(faces);
    std::atomic<bool> sequentialOnly{false};
    parallelFor(faces, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const auto f = static_cast<std::uint32_t>(i);
            std::uint32_t corners = 0;
            std::uint32_t quads = 0;
            for (HalfEdgeId q : m.faceLoop(FaceId(f))) {
                ++corners;
                const FaceId beside = m.face(m.twin(q));
                if (Mesh::isOutside(beside) || beside.index() == f) {
                    sequentialOnly.store(true, std::memory_order_relaxed);
                } else if (beside.index() > f) {
                    buildsQuad[q.index()] = 1;
                    ++quads;
                }
            }
            cornerCount[f] = corners;
            quadCount[f] = quads;
        }
    });
    if (sequentialOnly.load(std::memory_order_relaxed)) {
        return false;
    }

    // Handles, in rebuild order (newest face first).
    const RebuildHandles handles = handlesInRebuildOrder(faces, oldVertices_, oldHalfEdges_, [&](std::uint32_t f) {
        return std::array<std::uint32_t, 3>{cornerCount[f], 4 * quadCount[f], 1 + quadCount[f]};
    });
    const std::vector<std::uint32_t>& vertexBase = handles.vertexBase;
    const std::vector<std::uint32_t>& halfEdgeBase = handles.halfEdgeBase;
    const std::vector<std::uint32_t>& faceBase = handles.faceBase;
    std::vector<std::uint32_t>().swap(cornerCount);
    std::vector<std::uint32_t>().swap(quadCount);

    // The new vertex of every corner, read by the faces on both sides of its edges.
    std::vector<VertexId> cornerVertex(oldHalfEdges_);
    parallelFor(faces, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            std::uint32_t next = vertexBase[i];
            for (HalfEdgeId p : m.faceLoop(FaceId(static_cast<std::uint32_t>(i)))) {
                cornerVertex[p.index()] = VertexId(next++);
            }
        }
    });
    progress_->checkCancel();

    m.resizeRecords(handles.vertices, handles.halfEdges, handles.faces);
    auto shrink = [&](std::size_t i) {
        const auto f = static_cast<std::uint32_t>(i);
        const HalfEdgeId first = m.halfEdge(FaceId(f));
        const FaceId shrunk(faceBase[f]);
        m.setHalfEdge(shrunk, first);
        HalfEdgeId p = first;
        do {
            const VertexId v = cornerVertex[p.index()];
            m.position(v) = cornerPoints_[p.index()];
            m.setHalfEdge(v, p);
            m.setOrigin(p, v);
            m.setFace(p, shrunk);
            p = m.next(p);
        } while (p != first);
        std::uint32_t made = 0;
        HalfEdgeId q = first;
        do {
            if (buildsQuad[q.index()] != 0) {
                const HalfEdgeId s = m.twin(q);
                const FaceId g(faceBase[f] + 1 + made);
                const HalfEdgeId n1(halfEdgeBase[f] + 4 * made);
                const HalfEdgeId n2(n1.index() + 1);
                const HalfEdgeId s1(n1.index() + 2);
                const HalfEdgeId s2(n1.index() + 3);
                ++made;
                m.linkTwins(n1, q);
                m.linkTwins(n2, s);
                m.setHalfEdge(g, n1);
                const HalfEdgeId loop[4] = {n1, s1, n2, s2};
                const VertexId at[4] = {cornerVertex[m.next(q).index()], cornerVertex[q.index()],
                                        cornerVertex[m.next(s).index()], cornerVertex[s.index()]};
                for (int j = 0; j < 4; ++j) {
                    m.setNext(loop[j], loop[(j + 1) % 4]);
                    m.setOrigin(loop[j], at[j]);
                    m.setFace(loop[j], g);
                }
            }
            q = m.next(q);
        } while (q != first);
    };

    // In a few dozen blocks, each on all cores, so that the bar moves and a cancel is seen.
    const std::size_t block = std::max<std::size_t>(256, faces / 32);
    progress_->beginPhase(kRulePassesEnd, kShrinkEnd, faces);
    for (std::size_t blockBegin = 0; blockBegin < faces; blockBegin += block) {
        const std::size_t blockEnd = std::min<std::size_t>(faces, blockBegin + block);
        parallelFor(
            blockEnd - blockBegin,
            [&](std::size_t begin, std::size_t end) {
                for (std::size_t i = blockBegin + begin; i < blockBegin + end; ++i) {
                    shrink(i);
                }
            },
            512);
        progress_->advance(blockEnd);
    }
    return true;
}

FaceId Subdivider::makeQuadFromPair(HalfEdgeId p, HalfEdgeId q, VertexId a, VertexId b, VertexId c,
                                           VertexId d) {
    Mesh& m = *mesh_;
    const FaceId g = m.addFace(p);
    const HalfEdgeId s1 = m.addHalfEdge(b, g);
    const HalfEdgeId s2 = m.addHalfEdge(d, g);
    m.setNext(p, s1);
    m.setNext(s1, q);
    m.setNext(q, s2);
    m.setNext(s2, p);
    m.setOrigin(p, a);
    m.setOrigin(q, c);
    m.setFace(p, g);
    m.setFace(q, g);
    return g;
}

// Every old vertex goes, those that no face used included (when the step ends).
void Subdivider::deleteOldVertices() { droppedVertices_ = oldVertices_; }

// Newest first over the half-edges there are when the walk starts: those the filler makes
// come after them and are never visited, as are those it gives a twin before the walk
// reaches them.
void Subdivider::fillVertexHoles() {
    Mesh& m = *mesh_;
    const auto count = static_cast<std::uint32_t>(m.halfEdgeCount());
    progress_->beginPhase(kShrinkEnd, kRebuildEnd, count);
    for (std::uint32_t i = count; i-- > 0;) {
        const HalfEdgeId h(i);
        if (!m.twin(h).valid()) {
            fillHole(h);
        }
        progress_->advance(count - i);
    }
}

// The vertex faces on all cores, after a shrink on all cores (the mesh is closed and every
// corner has one hole beside it). The face-by-face fill walks the half-edges newest first and
// closes the hole of each twinless one it meets: it starts a hole at its newest twinless
// half-edge H, goes on to the next twinless one turning about each corner, and gives each its
// new twin, H's twin R first. So every hole's start, size and place in the order are known
// before any is filled, and each is filled by one thread.
void Subdivider::fillVertexHolesInParallel() {
    Mesh& m = *mesh_;
    const auto count = static_cast<std::uint32_t>(m.halfEdgeCount());
    progress_->beginPhase(kShrinkEnd, kRebuildEnd, 4);
    // The twinless half-edge that follows each one around its hole.
    std::vector<HalfEdgeId> following(count);
    parallelFor(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const HalfEdgeId h(static_cast<std::uint32_t>(i));
            if (m.twin(h).valid()) {
                continue;
            }
            HalfEdgeId x = m.next(h);
            while (m.twin(x).valid()) {
                x = m.next(m.twin(x));
            }
            following[i] = x;
        }
    });
    progress_->advance(1);
    // Holes in the order the walk meets them: each is started by its newest half-edge.
    std::vector<std::uint8_t> met(count, 0);
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> halfEdgeBase;
    std::uint32_t halfEdges = count;
    for (std::uint32_t i = count; i-- > 0;) {
        if (!following[i].valid() || met[i] != 0) {
            continue;
        }
        std::uint32_t size = 0;
        std::uint32_t x = i;
        do {
            met[x] = 1;
            ++size;
            x = following[x].index();
        } while (x != i);
        starts.push_back(i);
        halfEdgeBase.push_back(halfEdges);
        halfEdges += size;
    }
    std::vector<std::uint8_t>().swap(met);
    progress_->advance(2);
    const auto faceBase = static_cast<std::uint32_t>(m.faceCount());
    m.resizeRecords(static_cast<std::size_t>(m.vertexCount()), halfEdges, faceBase + starts.size());
    progress_->advance(3);
    // R (twin of H) first, then a new twin T for each following twinless X, each T running
    // into the one made before it; R runs into the last. Each takes its origin from the next
    // X round the hole.
    parallelFor(starts.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            const HalfEdgeId h(starts[k]);
            const FaceId g(faceBase + static_cast<std::uint32_t>(k));
            const HalfEdgeId r(halfEdgeBase[k]);
            m.setHalfEdge(g, r);
            m.linkTwins(r, h);
            m.setFace(r, g);
            HalfEdgeId s = r;
            HalfEdgeId made = r;
            for (HalfEdgeId x = following[h.index()];; x = following[x.index()]) {
                m.setOrigin(s, m.origin(x));
                if (x == h) {
                    break;
                }
                const HalfEdgeId t(made.index() + 1);
                made = t;
                m.linkTwins(t, x);
                m.setFace(t, g);
                m.setNext(t, s);
                s = t;
            }
            m.setNext(r, s);
        }
    });
    progress_->endPhase();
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
FaceId Subdivider::fillHole(HalfEdgeId h) {
    Mesh& m = *mesh_;
    const HalfEdgeId r = m.addHalfEdge(VertexId(), FaceId());
    m.linkTwins(r, h);
    const FaceId g = m.addFace(r);
    m.setFace(r, g);
    HalfEdgeId s = r;
    for (;;) {
        HalfEdgeId x = m.next(m.twin(s));
        while (m.twin(x).valid() && m.twin(x) != r) {
            x = m.next(m.twin(x));
        }
        if (!m.twin(x).valid()) {
            const HalfEdgeId t = m.addHalfEdge(VertexId(), g);
            m.linkTwins(t, x);
            m.setNext(t, s);
            m.setOrigin(s, m.origin(x));
            s = t;
            continue;
        }
        m.setNext(r, s);
        m.setOrigin(s, m.origin(x));
        return g;
    }
}

}  // namespace tessary
