#include "tools/decimator.h"

#include <algorithm>
#include <cmath>

#include "mesh/huge_pages.h"
#include "mesh/parallel_for.h"

namespace tessary {

namespace {

// Up to this many pairs of neighbours the link check compares them all.
constexpr int kMaxPairsCompared = 256;

// A cancel is looked for at least this often while edges are refused in a row (refusals
// remove no faces, so the face count does not move the bar).
constexpr int kRefusalsPerCheck = 4096;

// Shares of the whole bar.
constexpr double kQuadricsEnd = 0.08;
constexpr double kCandidatesEnd = 0.2;
constexpr double kCollapsesEnd = 0.9;
constexpr double kCleanupEnd = 0.94;

// first.lerp(second, 0.5), the same products and sums, inline: it is taken for every edge
// around a vertex after each collapse there.
Vector3 midpoint(const Vector3& first, const Vector3& second) {
    return {0.5 * first.x + 0.5 * second.x, 0.5 * first.y + 0.5 * second.y, 0.5 * first.z + 0.5 * second.z};
}

}  // namespace

bool Decimator::run(int target, Progress& progress) {
    Mesh& m = *mesh_;
    faces_ = m.faceCount();
    if (target <= 3 || target >= faces_) {
        return false;
    }
    m.compact();

    progress.beginPhase(0.0, kQuadricsEnd, 1);
    buildQuadrics();
    progress.endPhase();

    progress.beginPhase(kQuadricsEnd, kCandidatesEnd, 1);
    buildCandidates();
    progress.endPhase();

    collapseTowards(target, progress);
    release();

    progress.beginPhase(kCollapsesEnd, kCleanupEnd, 1);
    m.compact();
    progress.endPhase();

    progress.beginPhase(kCleanupEnd, 1.0, 1);
    m.computeFaceNormals();
    m.computeVertexNormals(true);
    m.computeBounds();
    progress.endPhase();
    return faces_ <= target;
}

// Each vertex sums the planes of its own fan, in turning order from its half-edge, as the
// sequential pass does; no vertex reads another's quadric.
void Decimator::buildQuadrics() {
    const Mesh& m = *mesh_;
    const auto vertices = static_cast<std::size_t>(m.vertexCount());
    reserveLarge(quadrics_, vertices);
    quadrics_.assign(vertices, Quadric());
    fanSize_.assign(vertices, 0);
    neighbourMark_.assign(vertices, 0);
    markStamp_ = 0;
    parallelFor(vertices, [this, &m](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const VertexId u(static_cast<std::uint32_t>(i));
            Quadric& q = quadrics_[i];
            int fan = 0;
            const Vector3& pu = m.position(u);
            for (HalfEdgeId h : m.halfEdgesAround(u)) {
                const Vector3& pv = m.position(m.origin(m.twin(h)));
                const FaceId f = m.face(h);
                if (Mesh::isOutside(f)) {
                    // Boundary edge seen from its outside half: the plane stands on the edge,
                    // perpendicular to the real face on the other side.
                    Vector3 n = m.normal(m.face(m.twin(h))).cross(pv - pu);
                    n.normalize();
                    q += Quadric::fromPlane(n, pu);
                } else {
                    q += Quadric::fromPlane(m.normal(f), pu);
                    if (Mesh::isOutside(m.face(m.twin(h)))) {
                        Vector3 n = m.normal(f).cross(pu - pv);
                        n.normalize();
                        q += Quadric::fromPlane(n, pu);
                    }
                }
                ++fan;
            }
            fanSize_[i] = fan;
        }
    });
    for (int fan : fanSize_) {
        stats_.largestFan = std::max(stats_.largestFan, fan);
    }
}

// Candidates are numbered in the order a newest-first walk meets their edges, each on the
// half-edge met first; that numbering is the heap's first order, so it is made in one pass,
// and only the costs are computed on all cores.
void Decimator::buildCandidates() {
    const Mesh& m = *mesh_;
    const auto halfEdges = static_cast<std::size_t>(m.halfEdgeCount());
    const std::size_t edges = halfEdges / 2;
    reserveLarge(candidateOf_, halfEdges);
    reserveLarge(halfEdge_, edges);
    reserveLarge(placement_, edges);
    candidateOf_.assign(halfEdges, kDead);
    halfEdge_.resize(edges);
    placement_.resize(edges);
    std::uint32_t filled = 0;
    for (std::size_t i = halfEdges; i-- > 0 && filled < edges;) {
        if (candidateOf_[i] != kDead) {
            continue;
        }
        const auto h = static_cast<std::uint32_t>(i);
        halfEdge_[filled] = h;
        candidateOf_[i] = leading(filled);
        candidateOf_[m.twin(HalfEdgeId(h)).index()] = trailing(filled);
        ++filled;
    }
    parallelFor(edges, [this](std::size_t begin, std::size_t end) {
        for (std::size_t c = begin; c < end; ++c) {
            updateCandidate(static_cast<std::uint32_t>(c));
        }
    });
    std::vector<double> costs(edges);
    for (std::size_t c = 0; c < edges; ++c) {
        costs[c] = placement_[c].cost;
    }
    queue_.recordInto(queueRecording_);
    queue_.assign(costs);
    outgoing_.reset(m.vertexRecordCount(), halfEdges);
    queue_.heapify();
}

void Decimator::updateCandidate(std::uint32_t c) {
    if (halfEdge_[c] == kDead) {
        placement_[c].cost = -2000.0;
        return;
    }
    const Mesh& m = *mesh_;
    const HalfEdgeId h(halfEdge_[c]);
    const VertexId u = m.origin(h);
    const VertexId v = m.origin(m.twin(h));
    place(c, quadrics_[u.index()] + quadrics_[v.index()], m.position(u), m.position(v));
}

void Decimator::place(std::uint32_t c, const Quadric& q, const Vector3& first, const Vector3& second) {
    // On equal cost the midpoint wins over the first end, the first end over the second.
    Vector3 position = midpoint(first, second);
    double cost = q.evaluate(position);
    const double atFirst = q.evaluate(first);
    if (atFirst < cost) {
        position = first;
        cost = atFirst;
    }
    const double atSecond = q.evaluate(second);
    if (atSecond < cost) {
        position = second;
        cost = atSecond;
    }
    placement_[c] = {position, cost};
}

void Decimator::retireCandidate(std::uint32_t c) {
    halfEdge_[c] = kDead;
    placement_[c].cost = 0.0;
    requeue(c);
}

void Decimator::collapseTowards(int target, Progress& progress) {
    const int start = faces_;
    progress.beginPhase(kCandidatesEnd, kCollapsesEnd, static_cast<std::uint64_t>(start - target));
    // A run that was cancelled left its last guesses behind.
    aheadCandidates_.clear();
    aheadRecords_.clear();
    int failures = 0;
    while (faces_ > target) {
        if (failures >= queue_.size()) {
            break;  // every remaining edge was refused since the last collapse
        }
        const auto c = static_cast<std::uint32_t>(queue_.top());
        if (halfEdge_[c] == kDead) {
            // A dead candidate (cost 0, below nearly every live one) is dropped when it surfaces.
            queue_.removeTop();
            queue_.repair();
            continue;
        }
        const HalfEdgeId h(halfEdge_[c]);
        if (canCollapse(h)) {
            lookAhead();
            queue_.removeTop();
            if (mesh_->hasVertexColors()) {
                colorAtPlacement(h, placement_[c].position);
            }
            const VertexId u = collapse(h);
            mesh_->position(u) = placement_[c].position;
            updateAround(u);
            queue_.repair();
            failures = 0;
            ++stats_.collapses;
            progress.advance(static_cast<std::uint64_t>(start - faces_));
        } else {
            // A refused edge stays queued with a penalty, so it sinks and is tried later.
            placement_[c].cost = 2.0 * (std::fabs(placement_[c].cost) + 1.0);
            requeue(c);
            queue_.repair();
            ++failures;
            ++stats_.refusals;
            if (failures % kRefusalsPerCheck == 0) {
                progress.checkCancel();
            }
        }
    }
    progress.endPhase();
}

// The next edges to be collapsed are most likely among those queued just below the top. Their
// records are fetched in stages, one per collapse, each stage reading only what the one before
// fetched: by the time one comes up, its neighbourhood is in the cache. Hints only.
void Decimator::lookAhead() {
    const Mesh& m = *mesh_;
    for (HalfEdgeId h : aheadRecords_) {
        const HalfEdgeId r = m.twin(h);
        m.prefetch(r);
        m.prefetch(m.next(h));
        const VertexId u = m.origin(h);
        __builtin_prefetch(&quadrics_[u.index()]);
        __builtin_prefetch(&m.position(u));
        __builtin_prefetch(&candidateOf_[h.index()]);
    }
    aheadRecords_.clear();
    for (std::uint32_t c : aheadCandidates_) {
        const std::uint32_t h = halfEdge_[c];
        if (h != kDead) {
            m.prefetch(HalfEdgeId(h));
            aheadRecords_.push_back(HalfEdgeId(h));
        }
    }
    aheadCandidates_.clear();
    for (int slot = 1; slot <= 6 && slot < queue_.size(); ++slot) {
        const auto c = static_cast<std::uint32_t>(queue_.itemAt(slot));
        __builtin_prefetch(&halfEdge_[c]);
        aheadCandidates_.push_back(c);
    }
}

// Every edge at u is alive and has u at one end, so u's quadric and position are read once;
// the sum of two quadrics does not depend on their order, the midpoint and the tie-breaks do,
// so each candidate keeps its own first end.
//
// Where collapses gather on one vertex its fan grows to thousands of edges scattered over the
// arrays, and every collapse there updates them all. The walk around the fan is a chain of
// dependent reads, so it is made first; the updates then read arrays indexed by what it
// found, and those are fetched some entries ahead, in two stages (the candidate's number
// first, then what is stored under it). Around a vertex that has a list of its half-edges
// the list replaces the walk. The order of the updates does not matter: a new key only marks
// its slot, and the repair afterwards sifts the marked slots level by level, where slots of
// one level head disjoint subtrees.
void Decimator::updateAround(VertexId u) {
    const Mesh& m = *mesh_;
    const Quadric& qu = quadrics_[u.index()];
    const Vector3& pu = m.position(u);
    auto update = [&](HalfEdgeId h, VertexId w) {
        const std::uint32_t entry = candidateOf_[h.index()];
        const std::uint32_t c = candidateIn(entry);
        const Quadric q = qu + quadrics_[w.index()];
        if (isLeading(entry)) {
            place(c, q, pu, m.position(w));
        } else {
            place(c, q, m.position(w), pu);
        }
        requeue(c);
    };
    // A small fan is as quick to update as to walk.
    constexpr int kLargeFan = 32;
    if (fanSize(u) < kLargeFan) {
        for (HalfEdgeId h : m.halfEdgesAround(u)) {
            update(h, m.origin(m.twin(h)));
        }
        return;
    }
    fan_.clear();
    if (outgoing_.has(u)) {
        // The list's records are independent of one another: each is fetched well ahead,
        // and its twin once the record is there.
        const std::vector<HalfEdgeId>& out = outgoing_.of(u);
        constexpr std::size_t kRecordsAhead = 8;
        const std::size_t count = out.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (i + 2 * kRecordsAhead < count) {
                m.prefetch(out[i + 2 * kRecordsAhead]);
            }
            if (i + kRecordsAhead < count) {
                m.prefetch(m.twin(out[i + kRecordsAhead]));
            }
            fan_.push_back({out[i], m.target(out[i])});
        }
    } else {
        for (HalfEdgeId h : m.halfEdgesAround(u)) {
            fan_.push_back({h, m.origin(m.twin(h))});
        }
    }
    fanOf_ = u;
    constexpr std::size_t kAhead = 6;
    const std::size_t n = fan_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 2 * kAhead < n) {
            const FanEdge& far = fan_[i + 2 * kAhead];
            __builtin_prefetch(&candidateOf_[far.halfEdge.index()]);
            const auto* q = reinterpret_cast<const char*>(&quadrics_[far.other.index()]);
            __builtin_prefetch(q);
            __builtin_prefetch(q + sizeof(Quadric) - 1);
            __builtin_prefetch(&m.position(far.other));
        }
        if (i + kAhead < n) {
            const std::uint32_t near = candidateIn(candidateOf_[fan_[i + kAhead].halfEdge.index()]);
            __builtin_prefetch(&placement_[near]);
            queue_.prefetchSlotOf(static_cast<int>(near));
        }
        if (i + kAhead / 2 < n) {
            queue_.prefetchSlot(static_cast<int>(candidateIn(candidateOf_[fan_[i + kAhead / 2].halfEdge.index()])));
        }
        update(fan_[i].halfEdge, fan_[i].other);
    }
}

void Decimator::release() {
    std::vector<Quadric>().swap(quadrics_);
    std::vector<int>().swap(fanSize_);
    std::vector<std::uint32_t>().swap(neighbourMark_);
    std::vector<std::uint32_t>().swap(candidateOf_);
    std::vector<std::uint32_t>().swap(halfEdge_);
    std::vector<Placement>().swap(placement_);
    outgoing_.clear();
    // Handles of this run's records: the next run starts on a compacted mesh.
    aheadCandidates_.clear();
    aheadRecords_.clear();
    std::vector<FanEdge>().swap(fan_);
    queue_ = CandidateQueue();
}

// --- the link check ----------------------------------------------------------------------

template <typename Allowed>
bool Decimator::linkHoldsByPairs(VertexId u, VertexId v, Allowed allowed) const {
    const Mesh& m = *mesh_;
    aroundU_.clear();
    for (HalfEdgeId g : m.halfEdgesAround(u)) {
        aroundU_.push_back(m.origin(m.twin(g)));
    }
    aroundV_.clear();
    for (HalfEdgeId g : m.halfEdgesAround(v)) {
        aroundV_.push_back(m.origin(m.twin(g)));
    }
    // A second edge between u and v (tessellation can make one) would become an edge from u
    // to itself.
    if (std::count(aroundU_.begin(), aroundU_.end(), v) > 1) {
        return false;
    }
    for (VertexId a : aroundU_) {
        for (VertexId w : aroundV_) {
            if (a == w && !allowed(a)) {
                return false;
            }
        }
    }
    return true;
}

bool Decimator::canCollapse(HalfEdgeId h) const {
    const Mesh& m = *mesh_;
    const HalfEdgeId r = m.twin(h);
    const VertexId u = m.origin(h);
    const VertexId v = m.origin(r);
    const bool f1Real = !Mesh::isOutside(m.face(h));
    const bool f2Real = !Mesh::isOutside(m.face(r));
    const VertexId s = m.origin(m.next(m.next(h)));
    const VertexId x = m.origin(m.next(m.next(r)));
    auto outsideBeyond = [&m](HalfEdgeId g) { return Mesh::isOutside(m.face(m.twin(g))); };

    // Both faces with the same third corner: the collapse would fuse them into a pair of
    // faces glued along every edge and leave nothing sound behind.
    if (f1Real && f2Real && s == x) {
        return false;
    }
    // A face whose other two edges are both on the boundary: fusing them would leave an
    // edge with the outside face on both sides.
    if (f1Real && outsideBeyond(m.next(h)) && outsideBeyond(m.next(m.next(h)))) {
        return false;
    }
    if (f2Real && outsideBeyond(m.next(r)) && outsideBeyond(m.next(m.next(r)))) {
        return false;
    }

    auto allowed = [&](VertexId a) {
        if (!f1Real) {
            return a == x;
        }
        if (!f2Real) {
            return a == s;
        }
        return a == s || a == x;
    };
    // Small fans: every pair of neighbours compared, which reads nothing but the two fans.
    const int fanU = fanSize(u);
    const int fanV = fanSize(v);
    if (fanU * fanV <= kMaxPairsCompared) {
        return linkHoldsByPairs(u, v, allowed);
    }
    // Otherwise the link condition, which is symmetric in u and v, is read from the smaller fan.
    const bool uSmaller = fanU <= fanV;
    const VertexId small = uSmaller ? u : v;
    const VertexId large = uSmaller ? v : u;
    int edgesBetween = 0;
    std::int64_t neighbourFans = 0;
    for (HalfEdgeId g : m.halfEdgesAround(small)) {
        const VertexId a = m.origin(m.twin(g));
        if (a == large) {
            ++edgesBetween;
        } else {
            neighbourFans += fanSize(a);
        }
    }
    // A second edge between u and v (tessellation can make one) would become an edge from u
    // to itself.
    if (edgesBetween > 1) {
        return false;
    }
    // No common neighbour but the allowed third corners. Whether `large` is next to a
    // neighbour is asked of the neighbours' own fans when together they are shorter than
    // the fan of `large`, and otherwise read from marks on the fan of `large`.
    // Between two collapses the mesh stands still, and the refusals in a row there are mostly
    // of edges at the vertex the last collapse grew: its neighbours are marked once, from the
    // fan its update has just walked, and every later check there reads the marks.
    if (large != markedFor_ && large == fanOf_ && ++checksAtFan_ > 1) {
        markNeighbours(large, fan_);
    }
    if (large != markedFor_ && neighbourFans < fanSize(large)) {
        for (HalfEdgeId g : m.halfEdgesAround(small)) {
            const VertexId a = m.origin(m.twin(g));
            if (a != large && !allowed(a) && isNeighbour(a, large)) {
                return false;
            }
        }
        return true;
    }
    if (large != markedFor_) {
        fanScratch_.clear();
        for (HalfEdgeId g : m.halfEdgesAround(large)) {
            fanScratch_.push_back({g, m.origin(m.twin(g))});
        }
        markNeighbours(large, fanScratch_);
    }
    for (HalfEdgeId g : m.halfEdgesAround(small)) {
        const VertexId a = m.origin(m.twin(g));
        if (neighbourMark_[a.index()] == markStamp_ && !allowed(a)) {
            return false;
        }
    }
    return true;
}

void Decimator::markNeighbours(VertexId v, const std::vector<FanEdge>& fan) const {
    if (++markStamp_ == 0) {
        std::fill(neighbourMark_.begin(), neighbourMark_.end(), 0);
        markStamp_ = 1;
    }
    for (const FanEdge& e : fan) {
        neighbourMark_[e.other.index()] = markStamp_;
    }
    markedFor_ = v;
}

bool Decimator::isNeighbour(VertexId a, VertexId b) const {
    const Mesh& m = *mesh_;
    for (HalfEdgeId g : m.halfEdgesAround(a)) {
        if (m.origin(m.twin(g)) == b) {
            return true;
        }
    }
    return false;
}

// --- the collapse ------------------------------------------------------------------------

// The surviving vertex takes the colour found where its placement projects onto the edge,
// mixed between the two ends (clamped to the edge).
void Decimator::colorAtPlacement(HalfEdgeId h, const Vector3& placement) {
    Mesh& m = *mesh_;
    const VertexId u = m.origin(h);
    const VertexId v = m.origin(m.twin(h));
    const Vector3 edge = m.position(v) - m.position(u);
    const double length2 = edge.dot(edge);
    const double t = length2 > 0.0 ? (placement - m.position(u)).dot(edge) / length2 : 0.0;
    m.setColor(u, mixColors(m.color(u), m.color(v), t));
}

// The kernel changes the records; here the run keeps its own books: the fan sizes, the
// quadric of the survivor, and the candidates, of which each fused pair of edges keeps the
// one at the survivor and the other dies with the collapsed edge's own.
VertexId Decimator::collapse(HalfEdgeId h) {
    Mesh& m = *mesh_;
    const HalfEdgeId r = m.twin(h);
    const VertexId u = m.origin(h);
    const VertexId v = m.origin(r);
    const bool f1Real = !m.isBoundary(h);
    const bool f2Real = !m.isBoundary(r);
    // The edge's two half-edges go, and of each real face the two sides that leave u and v;
    // each real face's third corner loses the side that runs into the edge.
    fanSize(u) += fanSize(v) - 2 - (f1Real ? 1 : 0) - (f2Real ? 1 : 0);
    stats_.largestFan = std::max(stats_.largestFan, fanSize(u));
    if (f1Real) {
        --fanSize(m.origin(m.next(m.next(h))));
    }
    if (f2Real) {
        --fanSize(m.origin(m.next(m.next(r))));
    }
    const std::uint32_t collapsed = candidateIn(candidateOf_[h.index()]);
    markedFor_ = VertexId();
    fanOf_ = VertexId();
    checksAtFan_ = 0;
    // A survivor whose fan grows wide gets a list of its half-edges.
    constexpr int kListedFan = 64;
    outgoing_.beforeCollapse(m, h, fanSize(u) >= kListedFan);

    const Mesh::CollapsedEdge done = m.collapse(h);
    quadrics_[u.index()] += quadrics_[v.index()];
    auto fuse = [this](HalfEdgeId kept, HalfEdgeId joined) {
        retireCandidate(candidateIn(candidateOf_[joined.index()]));
        const std::uint32_t survivor = candidateIn(candidateOf_[kept.index()]);
        candidateOf_[kept.index()] = leading(survivor);
        candidateOf_[joined.index()] = trailing(survivor);
        halfEdge_[survivor] = kept.index();
    };
    if (f1Real) {
        fuse(done.firstKept, done.firstJoined);
    }
    if (f2Real) {
        fuse(done.secondKept, done.secondJoined);
    }
    retireCandidate(collapsed);
    faces_ -= done.facesRemoved;
    return u;
}

}  // namespace tessary
