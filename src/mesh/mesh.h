#pragma once
// The half-edge mesh as contiguous arrays: each record kind is one array of small fixed
// records addressed by typed 32-bit handles, and positions and normals are arrays of their
// own. Nothing is allocated per record and nothing has a vtable.
//
// Records are kept in creation order. The record lists run newest first, and that order
// shows in saved files, so every walk over all records here (faces(), vertices(),
// halfEdges()) runs from the highest index down. A removed record is only marked (walks
// and counts pass over it) until compact() closes the gaps, keeping the order and renumbering
// every handle; an operation compacts once, when it is done.
//
// Boundary half-edges name the one `kOutside` face, which is no record. A half-edge's `next`
// is none only on a mesh built from broken input (MeshFlags::BadBoundary).

#include <cstdint>
#include <vector>

#include "mesh/mesh_handles.h"
#include "mesh/rgba.h"
#include "mesh/vector3.h"

namespace tessary {

class Mesh {
public:
    static constexpr FaceId kOutside{0xfffffffeU};

    Vector3 boundsMin{-1.0, -1.0, -1.0};
    Vector3 boundsMax{1.0, 1.0, 1.0};
    Vector3 positionSum;

    // Empties every array and resets the bounds.
    void clear();
    void reserve(std::size_t vertices, std::size_t halfEdges, std::size_t faces);

    VertexId addVertex(const Vector3& position);
    // A half-edge from `origin` in `face` (kOutside for a boundary one), without links.
    HalfEdgeId addHalfEdge(VertexId origin, FaceId face);
    FaceId addFace(HalfEdgeId first);
    // Makes a and b each other's twin.
    void linkTwins(HalfEdgeId a, HalfEdgeId b) {
        he(a).twin = b;
        he(b).twin = a;
    }
    void setNext(HalfEdgeId h, HalfEdgeId next) { he(h).next = next; }
    // One side of a twin pair, for builders that set each half-edge's twin on its own.
    void setTwin(HalfEdgeId h, HalfEdgeId twin) { he(h).twin = twin; }
    void setOrigin(HalfEdgeId h, VertexId origin) { he(h).origin = origin; }
    void setFace(HalfEdgeId h, FaceId face) { he(h).face = face; }
    void setHalfEdge(VertexId v, HalfEdgeId h) { vertexHalfEdge_[v.index()] = h; }
    void setHalfEdge(FaceId f, HalfEdgeId h) { faceHalfEdge_[f.index()] = h; }
    // Grows the arrays to these counts with blank records (no links, zero positions and
    // normals), for a builder that fills them in place, each record from one thread.
    void resizeRecords(std::size_t vertices, std::size_t halfEdges, std::size_t faces);

    // Marks a record removed; links to it must be gone before compact().
    void removeVertex(VertexId v) { mark(vertexRemoved_, v.index(), removedVertices_); }
    void removeHalfEdge(HalfEdgeId h) { mark(halfEdgeRemoved_, h.index(), removedHalfEdges_); }
    void removeFace(FaceId f) { mark(faceRemoved_, f.index(), removedFaces_); }
    bool isRemoved(VertexId v) const { return isMarked(vertexRemoved_, v.index()); }
    bool isRemoved(HalfEdgeId h) const { return isMarked(halfEdgeRemoved_, h.index()); }
    bool isRemoved(FaceId f) const { return isMarked(faceRemoved_, f.index()); }
    // Drops the removed records, the others keeping their order, and renumbers every handle.
    void compact();
    // Removes the `vertices` oldest vertices and the `faces` oldest faces and compacts, as
    // removing each and compact() would; no link may name them any more. With nothing else
    // removed this is a shift of every handle, done on all cores.
    void dropOldest(std::size_t vertices, std::size_t faces);

    // Live records.
    int vertexCount() const { return static_cast<int>(positions_.size() - removedVertices_); }
    int faceCount() const { return static_cast<int>(faceHalfEdge_.size() - removedFaces_); }
    int halfEdgeCount() const { return static_cast<int>(halfEdges_.size() - removedHalfEdges_); }
    int edgeCount() const { return halfEdgeCount() / 2; }
    // No live record of any kind.
    bool isEmpty() const { return vertexCount() == 0 && halfEdgeCount() == 0 && faceCount() == 0; }

    HalfEdgeId twin(HalfEdgeId h) const { return he(h).twin; }
    HalfEdgeId next(HalfEdgeId h) const { return he(h).next; }
    VertexId origin(HalfEdgeId h) const { return he(h).origin; }
    FaceId face(HalfEdgeId h) const { return he(h).face; }
    static bool isOutside(FaceId f) { return f == kOutside; }
    // The vertex h runs to: where its twin starts.
    VertexId target(HalfEdgeId h) const { return origin(twin(h)); }
    // The half-edge before h in its loop, found by walking the loop (none if the loop is
    // broken, as on a mesh built from broken input).
    HalfEdgeId prev(HalfEdgeId h) const {
        HalfEdgeId g = h;
        for (HalfEdgeId n = next(g); n != h; n = next(g)) {
            if (!n.valid()) {
                return {};
            }
            g = n;
        }
        return g;
    }
    // h runs along a hole: its face is the outside.
    bool isBoundary(HalfEdgeId h) const { return isOutside(face(h)); }
    // One of the half-edges leaving v runs along a hole (false for a vertex no face uses).
    bool isBoundary(VertexId v) const;
    int cornerCount(FaceId f) const;
    HalfEdgeId halfEdge(VertexId v) const { return vertexHalfEdge_[v.index()]; }
    HalfEdgeId halfEdge(FaceId f) const { return faceHalfEdge_[f.index()]; }
    const Vector3& position(VertexId v) const { return positions_[v.index()]; }
    Vector3& position(VertexId v) { return positions_[v.index()]; }
    const Vector3& normal(VertexId v) const { return vertexNormals_[v.index()]; }
    const Vector3& normal(FaceId f) const { return faceNormals_[f.index()]; }
    // A hint that h's record is about to be read (a cache prefetch); changes nothing.
    void prefetch(HalfEdgeId h) const { __builtin_prefetch(halfEdges_.data() + h.index()); }

    // Walks over every live record, newest first.
    template <typename Id>
    class NewestFirst {
    public:
        class Iterator {
        public:
            Iterator(std::uint32_t i, const std::vector<std::uint8_t>* removed) : i_(i), removed_(removed) {
                skipRemoved();
            }
            Id operator*() const { return Id(i_ - 1); }
            Iterator& operator++() {
                --i_;
                skipRemoved();
                return *this;
            }
            bool operator!=(const Iterator& o) const { return i_ != o.i_; }

        private:
            void skipRemoved() {
                while (i_ > 0 && isMarked(*removed_, i_ - 1)) {
                    --i_;
                }
            }
            std::uint32_t i_;
            const std::vector<std::uint8_t>* removed_;
        };
        NewestFirst(std::size_t count, const std::vector<std::uint8_t>& removed)
            : count_(static_cast<std::uint32_t>(count)), removed_(&removed) {}
        Iterator begin() const { return Iterator(count_, removed_); }
        Iterator end() const { return Iterator(0, removed_); }

    private:
        std::uint32_t count_;
        const std::vector<std::uint8_t>* removed_;
    };
    NewestFirst<FaceId> faces() const { return {faceHalfEdge_.size(), faceRemoved_}; }
    NewestFirst<VertexId> vertices() const { return {positions_.size(), vertexRemoved_}; }
    NewestFirst<HalfEdgeId> halfEdges() const { return {halfEdges_.size(), halfEdgeRemoved_}; }

    // The half-edges met by stepping from `start` with `step` until `start` comes back.
    template <typename Step>
    class Orbit {
    public:
        class Iterator {
        public:
            Iterator(const Mesh* mesh, HalfEdgeId h, bool atStart) : mesh_(mesh), h_(h), atStart_(atStart) {}
            HalfEdgeId operator*() const { return h_; }
            Iterator& operator++() {
                h_ = Step()(*mesh_, h_);
                atStart_ = false;
                return *this;
            }
            bool operator!=(const Iterator& o) const { return atStart_ || h_ != o.h_; }

        private:
            const Mesh* mesh_;
            HalfEdgeId h_;
            bool atStart_;
        };
        Orbit(const Mesh& mesh, HalfEdgeId start) : mesh_(&mesh), start_(start) {}
        Iterator begin() const { return Iterator(mesh_, start_, start_.valid()); }
        Iterator end() const { return Iterator(mesh_, start_, false); }

    private:
        const Mesh* mesh_;
        HalfEdgeId start_;
    };
    struct AlongFace {
        HalfEdgeId operator()(const Mesh& m, HalfEdgeId h) const { return m.next(h); }
    };
    struct AroundOrigin {
        HalfEdgeId operator()(const Mesh& m, HalfEdgeId h) const { return m.next(m.twin(h)); }
    };
    // A face's half-edges in loop order from its first one.
    Orbit<AlongFace> faceLoop(FaceId f) const { return {*this, halfEdge(f)}; }
    // The half-edges leaving v, turning h -> h.twin.next from v's half-edge (needs a
    // consistent mesh; empty for a vertex no face uses).
    Orbit<AroundOrigin> halfEdgesAround(VertexId v) const { return {*this, halfEdge(v)}; }
    // The half-edges leaving h's origin, turning the same way from h.
    Orbit<AroundOrigin> halfEdgesAround(HalfEdgeId h) const { return {*this, h}; }

    // What the half-edges around a vertex lead to, in the same turn, passing over those
    // that `View::skip` names.
    template <typename View>
    class AroundVertex {
    public:
        class Iterator {
        public:
            Iterator(const Mesh* mesh, Orbit<AroundOrigin>::Iterator at, Orbit<AroundOrigin>::Iterator end)
                : mesh_(mesh), at_(at), end_(end) {
                skip();
            }
            auto operator*() const { return View::value(*mesh_, *at_); }
            Iterator& operator++() {
                ++at_;
                skip();
                return *this;
            }
            bool operator!=(const Iterator& o) const { return at_ != o.at_; }

        private:
            void skip() {
                while (at_ != end_ && View::skip(*mesh_, *at_)) {
                    ++at_;
                }
            }
            const Mesh* mesh_;
            Orbit<AroundOrigin>::Iterator at_;
            Orbit<AroundOrigin>::Iterator end_;
        };
        AroundVertex(const Mesh& mesh, VertexId v) : mesh_(&mesh), orbit_(mesh.halfEdgesAround(v)) {}
        Iterator begin() const { return Iterator(mesh_, orbit_.begin(), orbit_.end()); }
        Iterator end() const { return Iterator(mesh_, orbit_.end(), orbit_.end()); }

    private:
        const Mesh* mesh_;
        Orbit<AroundOrigin> orbit_;
    };
    struct Neighbours {
        static VertexId value(const Mesh& m, HalfEdgeId h) { return m.target(h); }
        static bool skip(const Mesh&, HalfEdgeId) { return false; }
    };
    struct FacesOnly {
        static FaceId value(const Mesh& m, HalfEdgeId h) { return m.face(h); }
        static bool skip(const Mesh& m, HalfEdgeId h) { return m.isBoundary(h); }
    };
    // v's neighbours, the ends of the half-edges leaving it (boundary ones included).
    AroundVertex<Neighbours> vertexRing(VertexId v) const { return {*this, v}; }
    // The faces around v, each once per corner it has at v; the outside is not one.
    AroundVertex<FacesOnly> facesAround(VertexId v) const { return {*this, v}; }

    // --- Edge collapse, on a triangle mesh (mesh_collapse.cpp) ---
    // collapse(h) merges h's end into h's origin: the edge goes, and with it each real face
    // beside it, whose two other sides become one edge. This says which half-edges stayed.
    struct CollapsedEdge {
        VertexId survivor;  // h's origin, now also at every edge the removed vertex had
        VertexId removed;   // h's end, marked removed
        // Of the face that was h's (none where that was the outside): its side leaving the
        // survivor lives on, and the side that ran into the removed vertex is now its twin.
        HalfEdgeId firstKept;
        HalfEdgeId firstJoined;
        // Of the face that was h.twin's: the side that ran into the survivor lives on, and
        // the side leaving the removed vertex is now its twin.
        HalfEdgeId secondKept;
        HalfEdgeId secondJoined;
        int facesRemoved = 0;
    };
    // Whether collapsing h keeps the surface a manifold: the two ends share no neighbour
    // but the third corners of the faces beside the edge, only one edge joins them, and no
    // face beside the edge is fused into a doubled face or into an edge with no face.
    bool canCollapse(HalfEdgeId h) const;
    // Collapses h (which canCollapse allows); the removed records are only marked.
    CollapsedEdge collapse(HalfEdgeId h);
    // The half-edge whose next is h, found by turning around h's origin: a fan, where the
    // loop itself may be a whole boundary.
    HalfEdgeId prevAroundOrigin(HalfEdgeId h) const;

    // Derived geometry, on a compacted mesh (updateGeometry compacts first).
    // Face and vertex normals are computed on all cores: each value is computed by one
    // thread, and each vertex sums its faces newest first, as the sequential pass does.
    void computeFaceNormals();
    // `manifold`: built without MeshFlags::BadBoundary, so a vertex's faces are its fan.
    void computeVertexNormals(bool manifold);
    void computeBounds();
    void updateGeometry(bool manifold);
    Vector3 centroid() const { return positionSum * (1.0 / vertexCount()); }
    int triangleCount() const;

    // Resident bytes of the arrays (capacity, not size), for benchmarks.
    std::size_t memoryBytes() const;

    // Colours are optional: an empty array means the mesh has none of that kind, otherwise
    // it holds one colour per vertex (or face) record. Records added later get opaque white.
    bool hasVertexColors() const { return !vertexColors_.empty(); }
    bool hasFaceColors() const { return !faceColors_.empty(); }
    const Rgba& color(VertexId v) const { return vertexColors_[v.index()]; }
    const Rgba& color(FaceId f) const { return faceColors_[f.index()]; }
    void setColor(VertexId v, const Rgba& c) { vertexColors_[v.index()] = c; }
    void setColor(FaceId f, const Rgba& c) { faceColors_[f.index()] = c; }
    const std::vector<Rgba>& vertexColors() const { return vertexColors_; }
    const std::vector<Rgba>& faceColors() const { return faceColors_; }
    std::size_t vertexRecordCount() const { return positions_.size(); }
    std::size_t faceRecordCount() const { return faceHalfEdge_.size(); }
    // Each array must hold one colour per record, or be empty to drop that kind.
    void setVertexColors(std::vector<Rgba> colors);
    void setFaceColors(std::vector<Rgba> colors);

private:
    // The packed undo state reads and refills the arrays directly (mesh_snapshot.h).
    friend struct MeshArrays;

    struct HalfEdgeRecord {
        HalfEdgeId twin;
        HalfEdgeId next;
        VertexId origin;
        FaceId face;
    };

    // Removal marks stay empty until something is removed.
    static bool isMarked(const std::vector<std::uint8_t>& marks, std::uint32_t i) {
        return i < marks.size() && marks[i] != 0;
    }
    static void mark(std::vector<std::uint8_t>& marks, std::uint32_t i, std::size_t& removed) {
        if (i >= marks.size()) {
            marks.resize(i + 1, 0);
        }
        removed += marks[i] == 0 ? 1 : 0;
        marks[i] = 1;
    }

    HalfEdgeRecord& he(HalfEdgeId h) { return halfEdges_[h.index()]; }
    const HalfEdgeRecord& he(HalfEdgeId h) const { return halfEdges_[h.index()]; }
    Vector3 computeFaceNormal(FaceId f) const;
    void resizeColors(std::size_t vertices, std::size_t faces);

    std::vector<Vector3> positions_;
    std::vector<Vector3> vertexNormals_;
    std::vector<HalfEdgeId> vertexHalfEdge_;
    std::vector<HalfEdgeRecord> halfEdges_;
    std::vector<HalfEdgeId> faceHalfEdge_;
    std::vector<Vector3> faceNormals_;
    std::vector<std::uint8_t> vertexRemoved_;
    std::vector<std::uint8_t> halfEdgeRemoved_;
    std::vector<std::uint8_t> faceRemoved_;
    std::size_t removedVertices_ = 0;
    std::size_t removedHalfEdges_ = 0;
    std::size_t removedFaces_ = 0;
    std::vector<Rgba> vertexColors_;
    std::vector<Rgba> faceColors_;
};

}  // namespace tessary
