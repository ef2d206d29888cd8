#pragma once
// The rebuild on all cores of the schemes that split every edge and cut each face into
// pieces around it (the triangle 1-to-4 and 1-to-9 schemes and the quad schemes), with the
// records, handles and links of the face-by-face rebuild.
//
// Faces are rebuilt newest first, so what each face creates is known before any is rebuilt:
// its pieces, their new half-edges and more per boundary edge, and the vertices of each edge
// that it is the first of its faces to split (the other face is older, or there is none).
// Prefix sums of those counts give every face the handles of its records, and every old
// half-edge the handle of the half that pairs with the other face's, so each face builds and
// links its own records without waiting for any other:
//
//   - a face writes only its own records: its old half-edges, its new ones, its new vertices
//     and faces, and the boundary half-edges beside it;
//   - of a split edge both faces set the twins of their own halves, crosswise;
//   - a vertex keeps the half-edge that the last face to touch it gave it: an old vertex
//     its corner in its oldest face, an edge vertex what the older face of the two (or its
//     only one) gave it. Those are set by one face each, or after.
//
// A `Layout` says how one face is cut:
//   forEachCorner(mesh, f, fn)   fn(k, h) for the face's corners in loop order
//   cornerCount(mesh, f)         how many forEachCorner visits
//   made(corners, splits, boundary)  the vertices, half-edges and faces the face makes
//   kPiecesPerEdge               2 (an edge split once) or 3 (cut in thirds)
//   kVerticesPerSplit            the vertices a split edge gets, made one after the other
//   secondHalf(k, n)             the offset in the face's block of edge k's last piece
//   middleHalf(k)                with three pieces, the offset of edge k's middle one
//   kMinBlock, kBlocks           how the faces are shared out (rebuildInBlocks)
//   Scratch, build(rebuild, f, scratch)  builds and links face f's records

#include <array>
#include <atomic>
#include <cstdint>

#include "mesh/mesh.h"
#include "mesh/progress.h"
#include "subdivision/rebuild_handles.h"
#include "subdivision/side_array.h"

namespace tessary {

// The corners of a triangle, for the layouts that cut triangles (only the face's first three
// half-edges are read).
struct TriangleCorners {
    template <typename Fn>
    static void forEachCorner(const Mesh& m, FaceId f, Fn fn) {
        const HalfEdgeId h0 = m.halfEdge(f);
        const HalfEdgeId h1 = m.next(h0);
        fn(0, h0);
        fn(1, h1);
        fn(2, m.next(h1));
    }
    static std::uint32_t cornerCount(const Mesh&, FaceId) { return 3; }
};

class EdgeSplitRebuild {
public:
    // What the face of an old half-edge does with its edge.
    enum Role : std::uint8_t {
        kSecondToSplit = 0,  // the other face, older, split it first
        kFirstToSplit = 1,
        kBoundary = 2,  // split and paired at once (also the first to split)
    };

    EdgeSplitRebuild(Mesh& mesh, Progress& progress, std::uint32_t oldVertices, std::uint32_t oldHalfEdges,
                     std::uint32_t oldFaces)
        : mesh_(mesh),
          progress_(progress),
          oldVertices_(oldVertices),
          oldHalfEdges_(oldHalfEdges),
          oldFaces_(oldFaces) {}

    // The whole rebuild, its bar running from `phaseBegin` to `phaseEnd`. False, with the
    // mesh untouched, where a face holds both halves of an edge.
    template <typename Layout>
    bool run(Layout& layout, double phaseBegin, double phaseEnd) {
        if (!assignRoles(layout)) {
            return false;
        }
        progress_.checkCancel();
        placeEdgeSplits(layout);
        progress_.checkCancel();
        findOldVertexAnchors();
        progress_.checkCancel();
        mesh_.resizeRecords(handles_.vertices, handles_.halfEdges, handles_.faces);
        rebuildInBlocks(progress_, oldFaces_, Layout::kMinBlock, Layout::kBlocks, phaseBegin, phaseEnd,
                        [this, &layout](std::size_t begin, std::size_t end) {
                            typename Layout::Scratch scratch;
                            for (std::size_t i = begin; i < end; ++i) {
                                layout.build(*this, FaceId(static_cast<std::uint32_t>(i)), scratch);
                            }
                        });
        restoreOldVertexAnchors();
        return true;
    }

    // For the layouts' builders.
    Mesh& mesh() { return mesh_; }
    Role role(HalfEdgeId h) const { return static_cast<Role>(role_[h]); }
    std::uint32_t vertexBase(FaceId f) const { return handles_.vertexBase[f]; }
    std::uint32_t halfEdgeBase(FaceId f) const { return handles_.halfEdgeBase[f]; }
    std::uint32_t faceBase(FaceId f) const { return handles_.faceBase[f]; }
    VertexId edgeVertex(HalfEdgeId slot) const { return edgeVertex_[slot]; }

    // After the face's pieces are linked, its old half-edge `firstHalf` (V -> M) and `second`
    // (M -> W) are the halves of its split edge; `twin` is firstHalf's old twin. A boundary
    // edge is closed at once with `boundaryHalf`; otherwise the halves pair crosswise with
    // the other face's.
    void pairHalves(HalfEdgeId firstHalf, HalfEdgeId second, HalfEdgeId twin, VertexId midpoint,
                    HalfEdgeId boundaryHalf) {
        Mesh& m = mesh_;
        if (role(firstHalf) == kBoundary) {
            // T (W -> V) becomes the outer half of the second piece, a new N (M -> V) the
            // twin of the first; the hole's loop runs W -> M -> V.
            m.linkTwins(twin, second);
            m.setOrigin(boundaryHalf, midpoint);
            m.setFace(boundaryHalf, Mesh::kOutside);
            m.linkTwins(boundaryHalf, firstHalf);
            m.setNext(boundaryHalf, m.next(twin));
            m.setNext(twin, boundaryHalf);
            return;
        }
        // The other face ran the edge W -> V: our halves pair crosswise with its.
        m.setTwin(firstHalf, secondHalf_[twin]);
        m.setTwin(second, twin);
    }

    // The same for an edge cut in thirds V -> P -> Q -> W: `first` (the old half-edge V -> P),
    // `middle` and `last`, P and Q the cuts. A boundary edge takes two new half-edges,
    // `boundaryNearQ` (Q -> P) and `boundaryNearP` (P -> V), and the hole's loop runs
    // W -> Q -> P -> V where it ran W -> V.
    void pairThirds(HalfEdgeId first, HalfEdgeId middle, HalfEdgeId last, HalfEdgeId twin, VertexId p, VertexId q,
                    HalfEdgeId boundaryNearQ, HalfEdgeId boundaryNearP) {
        Mesh& m = mesh_;
        if (role(first) == kBoundary) {
            m.linkTwins(twin, last);
            m.setOrigin(boundaryNearQ, q);
            m.setFace(boundaryNearQ, Mesh::kOutside);
            m.linkTwins(boundaryNearQ, middle);
            m.setOrigin(boundaryNearP, p);
            m.setFace(boundaryNearP, Mesh::kOutside);
            m.linkTwins(boundaryNearP, first);
            m.setNext(boundaryNearP, m.next(twin));
            m.setNext(boundaryNearQ, boundaryNearP);
            m.setNext(twin, boundaryNearQ);
            return;
        }
        m.setTwin(first, secondHalf_[twin]);
        m.setTwin(middle, middleHalf_[twin]);
        m.setTwin(last, twin);
    }

private:
    // The role of every old half-edge, and what each face makes.
    template <typename Layout>
    bool assignRoles(const Layout& layout) {
        const Mesh& m = mesh_;
        role_.assign(oldHalfEdges_, kSecondToSplit);
        FaceSide<std::array<std::uint32_t, 3>> made(oldFaces_);
        std::atomic<bool> holdsBothHalves{false};
        parallelFor(oldFaces_, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                const FaceId f(static_cast<std::uint32_t>(i));
                std::uint32_t corners = 0;
                std::uint32_t splits = 0;
                std::uint32_t boundary = 0;
                layout.forEachCorner(m, f, [&](std::uint32_t, HalfEdgeId h) {
                    ++corners;
                    const FaceId other = m.face(m.twin(h));
                    Role r = kSecondToSplit;
                    if (Mesh::isOutside(other)) {
                        r = kBoundary;
                        ++boundary;
                    } else if (other == f) {
                        holdsBothHalves.store(true, std::memory_order_relaxed);
                    } else if (other.index() < f.index()) {
                        r = kFirstToSplit;
                    }
                    splits += r != kSecondToSplit ? 1 : 0;
                    role_[h] = r;
                });
                made[f] = layout.made(corners, splits, boundary);
            }
        });
        if (holdsBothHalves.load(std::memory_order_relaxed)) {
            role_.release();
            return false;
        }
        handles_ = handlesInRebuildOrder(oldFaces_, oldVertices_, oldHalfEdges_, [&made](FaceId f) { return made[f]; });
        return true;
    }

    // Per old half-edge, the half of its edge that pairs with the other side's; per edge
    // slot, the vertex made by its first face.
    template <typename Layout>
    void placeEdgeSplits(const Layout& layout) {
        const Mesh& m = mesh_;
        secondHalf_.resize(oldHalfEdges_);
        if constexpr (Layout::kPiecesPerEdge == 3) {
            middleHalf_.resize(oldHalfEdges_);
        }
        edgeVertex_.resize(oldHalfEdges_);
        parallelFor(oldFaces_, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                const FaceId f(static_cast<std::uint32_t>(i));
                const std::uint32_t n = layout.cornerCount(m, f);
                std::uint32_t made = 0;
                layout.forEachCorner(m, f, [&](std::uint32_t k, HalfEdgeId h) {
                    secondHalf_[h] = HalfEdgeId(halfEdgeBase(f) + layout.secondHalf(k, n));
                    if constexpr (Layout::kPiecesPerEdge == 3) {
                        middleHalf_[h] = HalfEdgeId(halfEdgeBase(f) + layout.middleHalf(k));
                    }
                    if (role(h) != kSecondToSplit) {
                        edgeVertex_[edgeSlot(m, h)] = VertexId(vertexBase(f) + made);
                        made += Layout::kVerticesPerSplit;
                    }
                });
            }
        });
    }

    // Old vertices: the corner in the oldest face around them (the walk reads old links).
    void findOldVertexAnchors() {
        const Mesh& m = mesh_;
        vertexAnchor_.resize(oldVertices_);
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
                vertexAnchor_[v] = best;
            }
        });
    }

    void restoreOldVertexAnchors() {
        parallelFor(oldVertices_, [this](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                const VertexId v(static_cast<std::uint32_t>(i));
                mesh_.setHalfEdge(v, vertexAnchor_[v]);
            }
        });
    }

    Mesh& mesh_;
    Progress& progress_;
    std::uint32_t oldVertices_;
    std::uint32_t oldHalfEdges_;
    std::uint32_t oldFaces_;
    HalfEdgeSide<std::uint8_t> role_;
    RebuildHandles handles_;
    HalfEdgeSide<HalfEdgeId> secondHalf_;
    HalfEdgeSide<HalfEdgeId> middleHalf_;  // edges cut in thirds only
    HalfEdgeSide<VertexId> edgeVertex_;    // by edge slot
    VertexSide<HalfEdgeId> vertexAnchor_;
};

}  // namespace tessary
