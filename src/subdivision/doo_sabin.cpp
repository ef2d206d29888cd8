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
#include "subdivision/subdivider_passes.h"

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
                           std::vector<double>& sines, HalfEdgeSide<Vector3>& out) {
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
        out[corners[at]] = m.position(m.origin(corners[at])) * 0.25 + (total * 3.0 + wave * 2.0) * scale;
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
    cornerPoints_.assign(oldHalfEdges_);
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
                    cornerPoints_[corners[static_cast<std::size_t>(j)]] = p;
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
    const FaceId shrunk = m.addFace(m.halfEdge(oldFace));
    for (HalfEdgeId p : m.faceLoop(oldFace)) {
        const VertexId v = m.addVertex(cornerPoints_[p]);
        m.setHalfEdge(v, p);
        m.setOrigin(p, v);
        m.setFace(p, shrunk);
    }
    for (HalfEdgeId q : m.faceLoop(oldFace)) {
        const HalfEdgeId s = m.twin(q);
        const FaceId beside = m.face(s);
        if (Mesh::isOutside(beside) || beside.index() >= oldFaces_) {
            const HalfEdgeId n1 = m.addHalfEdge(VertexId(), FaceId());
            const HalfEdgeId n2 = m.addHalfEdge(VertexId(), FaceId());
            m.linkTwins(n1, q);
            m.linkTwins(n2, s);
            makeQuadFromPair(n1, n2, m.origin(m.next(q)), m.origin(q), m.origin(m.next(s)), m.origin(s));
        }
    }
}

namespace {

// The shrink on all cores, counted up front as the other rebuilds are: a face makes its
// shrunk face, a vertex per corner, and a quad (a face and four half-edges) for each edge
// whose other face is newer. Each face writes its own records, and of each old edge it
// builds the quad of, the twin of the newer face's half-edge.
struct ShrinkPlan {
    HalfEdgeSide<std::uint8_t> buildsQuad;  // by old half-edge
    RebuildHandles handles;
    // The new vertex of every corner, read by the faces on both sides of its edges.
    HalfEdgeSide<VertexId> cornerVertex;
};

// False on an open mesh or where a face holds both halves of an edge.
bool planShrink(const Mesh& m, std::uint32_t oldVertices, std::uint32_t oldHalfEdges, std::uint32_t oldFaces,
                ShrinkPlan& plan) {
    plan.buildsQuad.assign(oldHalfEdges, 0);
    FaceSide<std::array<std::uint32_t, 3>> made(oldFaces);
    std::atomic<bool> sequentialOnly{false};
    parallelFor(oldFaces, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const FaceId f(static_cast<std::uint32_t>(i));
            std::uint32_t corners = 0;
            std::uint32_t quads = 0;
            for (HalfEdgeId q : m.faceLoop(f)) {
                ++corners;
                const FaceId beside = m.face(m.twin(q));
                if (Mesh::isOutside(beside) || beside == f) {
                    sequentialOnly.store(true, std::memory_order_relaxed);
                } else if (beside.index() > f.index()) {
                    plan.buildsQuad[q] = 1;
                    ++quads;
                }
            }
            made[f] = {corners, 4 * quads, 1 + quads};
        }
    });
    if (sequentialOnly.load(std::memory_order_relaxed)) {
        return false;
    }
    plan.handles = handlesInRebuildOrder(oldFaces, oldVertices, oldHalfEdges, [&made](FaceId f) { return made[f]; });
    return true;
}

void numberCorners(const Mesh& m, std::uint32_t oldHalfEdges, std::uint32_t oldFaces, ShrinkPlan& plan) {
    plan.cornerVertex.resize(oldHalfEdges);
    parallelFor(oldFaces, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const FaceId f(static_cast<std::uint32_t>(i));
            std::uint32_t next = plan.handles.vertexBase[f];
            for (HalfEdgeId p : m.faceLoop(f)) {
                plan.cornerVertex[p] = VertexId(next++);
            }
        }
    });
}

// Face f's shrunk face over its corner vertices, and the quads of the edges it builds.
void shrinkInPlace(Mesh& m, FaceId f, const ShrinkPlan& plan, const HalfEdgeSide<Vector3>& cornerPoints) {
    const FaceId shrunk(plan.handles.faceBase[f]);
    m.setHalfEdge(shrunk, m.halfEdge(f));
    for (HalfEdgeId p : m.faceLoop(f)) {
        const VertexId v = plan.cornerVertex[p];
        m.position(v) = cornerPoints[p];
        m.setHalfEdge(v, p);
        m.setOrigin(p, v);
        m.setFace(p, shrunk);
    }
    std::uint32_t made = 0;
    for (HalfEdgeId q : m.faceLoop(f)) {
        if (plan.buildsQuad[q] == 0) {
            continue;
        }
        const HalfEdgeId s = m.twin(q);
        const FaceId g(plan.handles.faceBase[f] + 1 + made);
        const HalfEdgeId n1(plan.handles.halfEdgeBase[f] + 4 * made);
        const HalfEdgeId n2(n1.index() + 1);
        const HalfEdgeId s1(n1.index() + 2);
        const HalfEdgeId s2(n1.index() + 3);
        ++made;
        m.linkTwins(n1, q);
        m.linkTwins(n2, s);
        m.setHalfEdge(g, n1);
        const HalfEdgeId loop[4] = {n1, s1, n2, s2};
        const VertexId at[4] = {plan.cornerVertex[m.next(q)], plan.cornerVertex[q], plan.cornerVertex[m.next(s)],
                                plan.cornerVertex[s]};
        for (int j = 0; j < 4; ++j) {
            m.setNext(loop[j], loop[(j + 1) % 4]);
            m.setOrigin(loop[j], at[j]);
            m.setFace(loop[j], g);
        }
    }
}

}  // namespace

void Subdivider::rebuildDooSabin() {
    deleteOldVertices();
    if (shrinkFacesInParallel()) {
        fillVertexHolesInParallel();
        return;
    }
    rebuildFaces([this](FaceId f) { shrinkFace(f); }, kShrinkEnd);
    fillVertexHoles();
}

// False, with nothing done, where the face-by-face shrink is needed (planShrink).
bool Subdivider::shrinkFacesInParallel() {
    Mesh& m = *mesh_;
    ShrinkPlan plan;
    if (!planShrink(m, oldVertices_, oldHalfEdges_, oldFaces_, plan)) {
        return false;
    }
    numberCorners(m, oldHalfEdges_, oldFaces_, plan);
    progress_->checkCancel();
    m.resizeRecords(plan.handles.vertices, plan.handles.halfEdges, plan.handles.faces);
    auto shrink = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            shrinkInPlace(m, FaceId(static_cast<std::uint32_t>(i)), plan, cornerPoints_);
        }
    };
    rebuildInBlocks(*progress_, oldFaces_, 256, 32, kRulePassesEnd, kShrinkEnd, shrink);
    return true;
}

FaceId Subdivider::makeQuadFromPair(HalfEdgeId p, HalfEdgeId q, VertexId a, VertexId b, VertexId c, VertexId d) {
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
void Subdivider::deleteOldVertices() {
    droppedVertices_ = oldVertices_;
}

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

namespace {

// The first half-edge turning about h's origin from h that `stops` accepts; there is one on
// every turn these fills take. The mesh's own step, without the orbit's check for the start
// coming back: that check costs about a percent of the whole step here.
template <typename Stop>
HalfEdgeId turnUntil(const Mesh& m, HalfEdgeId h, Stop stops) {
    HalfEdgeId x = h;
    while (!stops(x)) {
        x = Mesh::AroundOrigin()(m, x);
    }
    return x;
}

bool twinless(const Mesh& m, HalfEdgeId h) {
    return !m.twin(h).valid();
}

// The twinless half-edge that follows each twinless one around its hole.
HalfEdgeSide<HalfEdgeId> followingTwinless(const Mesh& m, std::uint32_t count) {
    HalfEdgeSide<HalfEdgeId> following(count);
    parallelFor(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const HalfEdgeId h(static_cast<std::uint32_t>(i));
            if (twinless(m, h)) {
                following[h] = turnUntil(m, m.next(h), [&m](HalfEdgeId x) { return twinless(m, x); });
            }
        }
    });
    return following;
}

// The holes in the order the newest-first walk meets them, each started by its newest
// half-edge, and where each one's new half-edges start.
struct Holes {
    std::vector<HalfEdgeId> starts;
    std::vector<std::uint32_t> halfEdgeBase;
    std::uint32_t halfEdges = 0;  // the count once all are filled
};

Holes holesInWalkOrder(const HalfEdgeSide<HalfEdgeId>& following, std::uint32_t count) {
    Holes holes;
    HalfEdgeSide<std::uint8_t> met(count, 0);
    holes.halfEdges = count;
    for (std::uint32_t i = count; i-- > 0;) {
        const HalfEdgeId h(i);
        if (!following[h].valid() || met[h] != 0) {
            continue;
        }
        std::uint32_t size = 0;
        HalfEdgeId x = h;
        do {
            met[x] = 1;
            ++size;
            x = following[x];
        } while (x != h);
        holes.starts.push_back(h);
        holes.halfEdgeBase.push_back(holes.halfEdges);
        holes.halfEdges += size;
    }
    return holes;
}

// The hole started by h as face g: R (twin of H) first, then a new twin T for each following
// twinless X, each T running into the one made before it; R runs into the last. Each takes
// its origin from the next X round the hole.
void fillHoleInPlace(Mesh& m, HalfEdgeId h, FaceId g, HalfEdgeId r, const HalfEdgeSide<HalfEdgeId>& following) {
    m.setHalfEdge(g, r);
    m.linkTwins(r, h);
    m.setFace(r, g);
    HalfEdgeId s = r;
    HalfEdgeId made = r;
    for (HalfEdgeId x = following[h];; x = following[x]) {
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

}  // namespace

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
    const HalfEdgeSide<HalfEdgeId> following = followingTwinless(m, count);
    progress_->advance(1);
    const Holes holes = holesInWalkOrder(following, count);
    progress_->advance(2);
    const auto faceBase = static_cast<std::uint32_t>(m.faceCount());
    m.resizeRecords(static_cast<std::size_t>(m.vertexCount()), holes.halfEdges, faceBase + holes.starts.size());
    progress_->advance(3);
    parallelFor(holes.starts.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            fillHoleInPlace(m, holes.starts[k], FaceId(faceBase + static_cast<std::uint32_t>(k)),
                            HalfEdgeId(holes.halfEdgeBase[k]), following);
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
        const HalfEdgeId x =
            turnUntil(m, m.next(m.twin(s)), [&m, r](HalfEdgeId y) { return twinless(m, y) || m.twin(y) == r; });
        if (twinless(m, x)) {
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
