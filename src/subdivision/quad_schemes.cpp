// The quad schemes: Catmull-Clark (new face, edge and vertex points) and Quad-Split (face
// centroids and edge midpoints, the old vertices stay). Each splits every edge once and cuts
// a face of n corners into n quads around a new face vertex.
#include "subdivision/edge_split_rebuild.h"
#include "subdivision/subdivider_passes.h"

namespace tessary {

namespace {

// How the rebuild on all cores cuts a face. Quad k runs V_k -> C_k -> F -> C_k-1 on its old
// half-edge H_k and its new half-edges 3k, 3k + 1, 3k + 2 of the face's block; a boundary
// half-edge per boundary edge follows. Edge k's second half, C_k -> V_k+1, is the last new
// one of quad k+1.
class FaceIntoQuads {
public:
    static constexpr std::size_t kMinBlock = 128;
    static constexpr std::size_t kBlocks = 64;
    static constexpr std::uint32_t kPiecesPerEdge = 2;
    static constexpr std::uint32_t kVerticesPerSplit = 1;
    // A face's corners, their old twins and its edge vertices, reused from face to face.
    struct Scratch {
        std::vector<HalfEdgeId> corners;
        std::vector<HalfEdgeId> twins;
        std::vector<VertexId> edgeVertices;
    };

    FaceIntoQuads(const HalfEdgeSide<Vector3>& edgePoints, const FaceSide<Vector3>& facePoints)
        : edgePoints_(edgePoints), facePoints_(facePoints) {}

    template <typename Fn>
    static void forEachCorner(const Mesh& m, FaceId f, Fn fn) {
        std::uint32_t k = 0;
        for (HalfEdgeId h : m.faceLoop(f)) {
            fn(k++, h);
        }
    }
    static std::uint32_t cornerCount(const Mesh& m, FaceId f) { return static_cast<std::uint32_t>(m.cornerCount(f)); }
    static std::array<std::uint32_t, 3> made(std::uint32_t corners, std::uint32_t splits, std::uint32_t boundary) {
        return {splits + 1, 3 * corners + boundary, corners};
    }
    static std::uint32_t secondHalf(std::uint32_t k, std::uint32_t n) { return 3 * ((k + 1) % n) + 2; }

    void build(EdgeSplitRebuild& rebuild, FaceId f, Scratch& scratch) const;

private:
    VertexId placeEdgeVertices(EdgeSplitRebuild& rebuild, FaceId f, Scratch& scratch) const;

    const HalfEdgeSide<Vector3>& edgePoints_;
    const FaceSide<Vector3>& facePoints_;
};

// Gathers the face's corners and gives its new vertices their points; returns the face
// vertex.
VertexId FaceIntoQuads::placeEdgeVertices(EdgeSplitRebuild& rebuild, FaceId f, Scratch& scratch) const {
    Mesh& m = rebuild.mesh();
    scratch.corners.clear();
    scratch.twins.clear();
    scratch.edgeVertices.clear();
    for (HalfEdgeId h : m.faceLoop(f)) {
        scratch.corners.push_back(h);
        scratch.twins.push_back(m.twin(h));
    }
    std::uint32_t made = 0;
    for (std::size_t k = 0; k < scratch.corners.size(); ++k) {
        const HalfEdgeId slot(std::max(scratch.corners[k].index(), scratch.twins[k].index()));
        if (rebuild.role(scratch.corners[k]) != EdgeSplitRebuild::kSecondToSplit) {
            const VertexId c(rebuild.vertexBase(f) + made++);
            m.position(c) = edgePoints_[slot];
            scratch.edgeVertices.push_back(c);
        } else {
            scratch.edgeVertices.push_back(rebuild.edgeVertex(slot));
        }
    }
    const VertexId fv(rebuild.vertexBase(f) + made);
    m.position(fv) = facePoints_[f];
    return fv;
}

void FaceIntoQuads::build(EdgeSplitRebuild& rebuild, FaceId f, Scratch& scratch) const {
    Mesh& m = rebuild.mesh();
    const VertexId fv = placeEdgeVertices(rebuild, f, scratch);
    const std::vector<HalfEdgeId>& corners = scratch.corners;
    const std::vector<VertexId>& edgeVertices = scratch.edgeVertices;
    const auto n = static_cast<std::uint32_t>(corners.size());
    const std::uint32_t base = rebuild.halfEdgeBase(f);
    auto own = [base](std::uint32_t k, std::uint32_t j) { return HalfEdgeId(base + 3 * k + j); };
    auto before = [n](std::uint32_t k) { return (k + n - 1) % n; };
    for (std::uint32_t k = 0; k < n; ++k) {
        const FaceId quad(rebuild.faceBase(f) + k);
        const HalfEdgeId h = corners[k];
        const HalfEdgeId q[4] = {h, own(k, 0), own(k, 1), own(k, 2)};
        const VertexId at[4] = {m.origin(h), edgeVertices[k], fv, edgeVertices[before(k)]};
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
    // An edge vertex keeps the second piece of its edge in the older face.
    for (std::uint32_t k = 0; k < n; ++k) {
        if (rebuild.role(corners[k]) != EdgeSplitRebuild::kFirstToSplit) {
            m.setHalfEdge(edgeVertices[k], own((k + 1) % n, 2));
        }
    }
    m.setHalfEdge(fv, own(0, 1));

    std::uint32_t boundaryMade = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        const bool boundary = rebuild.role(corners[k]) == EdgeSplitRebuild::kBoundary;
        const HalfEdgeId boundaryHalf = boundary ? HalfEdgeId(base + 3 * n + boundaryMade++) : HalfEdgeId();
        rebuild.pairHalves(corners[k], own((k + 1) % n, 2), scratch.twins[k], edgeVertices[k], boundaryHalf);
    }
}

}  // namespace

// --- rule passes -----------------------------------------------------------------------

// Each face's centroid, its sum starting from the first corner.
void Subdivider::computeFacePoints() {
    const Mesh& m = *mesh_;
    facePoints_.resize(oldFaces_);
    parallelFor(oldFaces_, [this, &m](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (stopEarly(i)) {
                return;
            }
            const FaceId f(static_cast<std::uint32_t>(i));
            Vector3 sum;
            int n = 0;
            for (HalfEdgeId h : m.faceLoop(f)) {
                sum = n == 0 ? m.position(m.origin(h)) : sum + m.position(m.origin(h));
                ++n;
            }
            facePoints_[f] = sum * (1.0 / n);
        }
    });
    endRulePass();
}

void Subdivider::computeCatmullClarkEdgePoints() {
    const Mesh& m = *mesh_;
    forEachEdge([this, &m](HalfEdgeId h) {
        const HalfEdgeId t = m.twin(h);
        const Vector3& a = m.position(m.origin(h));
        const Vector3& b = m.position(m.target(h));
        const Vector3 p = a + b;
        Vector3 s;
        int k = 0;
        if (!m.isBoundary(h)) {
            s = s + facePoints_[m.face(h)];
            k = 1;
        }
        if (!m.isBoundary(t)) {
            s = s + facePoints_[m.face(t)];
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
    forEachVertex([this, &m](VertexId v) {
        Vector3 neighbours;
        Vector3 faces;
        int n = 0;
        int b = 0;
        // One turn gives both sums.
        for (HalfEdgeId g : m.halfEdgesAround(v)) {
            neighbours = neighbours + m.position(m.target(g));
            ++n;
            if (!m.isBoundary(g)) {
                faces = faces + facePoints_[m.face(g)];
                ++b;
            }
        }
        const double inverseN = 1.0 / n;
        const Vector3 scaledVertex = m.position(v) * (1.0 - 2.0 * inverseN);
        const Vector3 averages = neighbours * inverseN + faces * (1.0 / b);
        return scaledVertex + averages * inverseN;
    });
}

void Subdivider::computeMidpointEdgePoints() {
    const Mesh& m = *mesh_;
    forEachEdge([&m](HalfEdgeId h) { return (m.position(m.origin(h)) + m.position(m.target(h))) * 0.5; });
}

// --- rebuild ---------------------------------------------------------------------------

void Subdivider::rebuildIntoQuads() {
    const FaceIntoQuads layout(edgePoints_, facePoints_);
    EdgeSplitRebuild rebuild(*mesh_, *progress_, oldVertices_, oldHalfEdges_, oldFaces_);
    if (rebuild.run(layout, rebuildBegin(), kRebuildEnd)) {
        return;
    }
    progress_->checkCancel();
    pending_.assign(oldHalfEdges_);
    rebuildFaces([this](FaceId f) { splitFaceIntoQuads(f); });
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
    for (HalfEdgeId h : mesh.faceLoop(f)) {
        corners_.push_back(h);
        slots_.push_back(edgeSlot(h));
    }
    const int n = static_cast<int>(corners_.size());
    for (HalfEdgeId corner : corners_) {
        mesh.setHalfEdge(mesh.origin(corner), corner);
    }
    // Whether the other face of each edge was rebuilt is settled before any of this face's
    // edges is handed on.
    for (HalfEdgeId slot : slots_) {
        const bool waiting = pending_[slot].midpoint.valid();
        waiting_.push_back(waiting ? 1 : 0);
        edgeVertices_.push_back(waiting ? pending_[slot].midpoint : mesh.addVertex(edgePoints_[slot]));
    }
    const VertexId fv = mesh.addVertex(facePoints_[f]);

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
        const HalfEdgeId second = mesh.prev(corners_[at(k + 1)]);
        stitchEdge(corners_[k], second, edgeVertices_[k], slots_[k], waiting_[k] != 0);
    }
}

}  // namespace tessary
