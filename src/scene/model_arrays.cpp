// Filling the picture's arrays. Every array element is written by one thread from the mesh
// alone, so no value depends on how the work is split; the faces are taken in blocks so that
// a cancel is seen between them.
#include "scene/model_arrays.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <future>
#include <numeric>

#include "mesh/parallel_for.h"

namespace tessary {
namespace {

// Faces per parallel pass between two check points.
constexpr std::size_t kBlockFaces = std::size_t{1} << 18;
constexpr std::size_t kRecordsPerThread = 16384;
constexpr std::uint32_t kNoVertex = 0xFFFFFFFFu;

void put(float* out, const Vector3& v) {
    out[0] = static_cast<float>(v.x);
    out[1] = static_cast<float>(v.y);
    out[2] = static_cast<float>(v.z);
}

template <typename Id, typename Range>
std::vector<Id> inDrawOrder(Range range, int count) {
    std::vector<Id> order;
    order.reserve(static_cast<std::size_t>(count));
    for (Id id : range) {
        order.push_back(id);
    }
    return order;
}

// Runs body(begin, end) over [0, count) on all cores, a block at a time, telling the
// progress between blocks (a check point).
template <typename Body>
void inBlocks(std::size_t count, Progress& progress, Body body) {
    for (std::size_t first = 0; first < count; first += kBlockFaces) {
        const std::size_t last = std::min(count, first + kBlockFaces);
        parallelFor(
            last - first, [&](std::size_t begin, std::size_t end) { body(first + begin, first + end); },
            kRecordsPerThread);
        progress.advance(last);
    }
}

// The parts of a mesh joined from many threads at once: a root always links under the smaller
// of the two, so every part ends with its smallest face as its root, whatever the order.
std::uint32_t rootOf(DrawArray<std::uint32_t>& parent, std::uint32_t i) {
    for (;;) {
        std::atomic_ref<std::uint32_t> link(parent[i]);
        std::uint32_t up = link.load(std::memory_order_relaxed);
        if (up == i) {
            return i;
        }
        const std::uint32_t above = std::atomic_ref<std::uint32_t>(parent[up]).load(std::memory_order_relaxed);
        if (above != up) {
            // Halving the path: skipping to an ancestor is right whoever moves it meanwhile.
            link.compare_exchange_weak(up, above, std::memory_order_relaxed);
        }
        i = above;
    }
}

void unite(DrawArray<std::uint32_t>& parent, std::uint32_t a, std::uint32_t b) {
    for (;;) {
        a = rootOf(parent, a);
        b = rootOf(parent, b);
        if (a == b) {
            return;
        }
        if (a < b) {
            std::swap(a, b);
        }
        std::uint32_t expected = a;
        if (std::atomic_ref<std::uint32_t>(parent[a]).compare_exchange_strong(expected, b, std::memory_order_relaxed)) {
            return;
        }
    }
}

class ArrayBuilder {
public:
    ArrayBuilder(const Mesh& mesh, MeshKind kind, MeshArrays& out)
        : mesh_(mesh),
          perFace_(kind == MeshKind::Triangles ? 3U
                   : kind == MeshKind::Quads   ? 4U
                                               : 0U),
          out_(out),
          faces_(inDrawOrder<FaceId>(mesh.faces(), mesh.faceCount())) {}

    std::size_t faceCount() const { return faces_.size(); }
    bool sharesVertices() const { return sharing_ != Sharing::None; }

    // Faces of a fixed number of corners share their vertices, as the shading allows: with
    // flat shading, face k's own vertex k holds its last corner (the one GL lights the
    // triangle at) and its normal, and every other corner reads a vertex at the same point,
    // the first face's in drawing order whose last corner it is, or one of its own after the
    // faces' when there is none; with smooth shading (or no faces at all), every vertex of
    // the mesh once, in the points' order.
    void shareVertices(bool flat, Progress& progress) {
        if (perFace_ == 0) {
            return;
        }
        sharing_ = flat ? Sharing::FaceVertexLast : Sharing::MeshVertices;
        vertexOf_.assign(mesh_.vertexRecordCount(), kNoVertex);
        const std::size_t n = faces_.size();
        if (flat) {
            inBlocks(n, progress, [&](std::size_t begin, std::size_t end) {
                for (std::size_t k = begin; k < end; ++k) {
                    // The lowest face wins whichever thread gets there first.
                    std::atomic_ref<std::uint32_t> slot(vertexOf_[lastDrawnVertex(faces_[k]).index()]);
                    std::uint32_t seen = slot.load(std::memory_order_relaxed);
                    const auto face = static_cast<std::uint32_t>(k);
                    while (face < seen && !slot.compare_exchange_weak(seen, face, std::memory_order_relaxed)) {
                    }
                }
            });
        }
        // The vertices no face's last corner holds (all of them for smooth shading), after
        // the faces' own, in the points' order.
        ownVertices_.clear();
        for (VertexId v : mesh_.vertices()) {
            if (vertexOf_[v.index()] == kNoVertex) {
                vertexOf_[v.index()] = static_cast<std::uint32_t>((flat ? n : 0) + ownVertices_.size());
                ownVertices_.push_back(v);
            }
        }
        vertexTotal_ = (flat ? n : 0) + ownVertices_.size();
    }

    // The position of every drawn vertex, and with the faces shown (`withFaces`) its normal,
    // `normal(h, f)`, and the triangles; a face's own vertex is filled in the walk that lays
    // out its triangles.
    template <typename Normal>
    void fillSharedVertices(Progress& progress, bool withFaces, Normal normal) {
        out_.positions.resize(vertexTotal_ * 3);
        if (withFaces) {
            out_.normals.resize(vertexTotal_ * 3);
        }
        std::size_t first = 0;
        if (sharing_ == Sharing::FaceVertexLast) {
            if (withFaces) {
                out_.triangles.resize(faces_.size() * (perFace_ == 4 ? 6 : 3));
            }
            inBlocks(faces_.size(), progress, [&](std::size_t begin, std::size_t end) {
                for (std::size_t k = begin; k < end; ++k) {
                    const FaceId f = faces_[k];
                    std::array<HalfEdgeId, 4> corners{};
                    std::uint32_t i = 0;
                    forEachDrawnCorner(f, [&](HalfEdgeId h) { corners[i++] = h; });
                    const HalfEdgeId last = corners[perFace_ - 1];
                    put(out_.positions.data() + k * 3, mesh_.position(mesh_.origin(last)));
                    if (withFaces) {
                        put(out_.normals.data() + k * 3, normal(last, f));
                        std::array<std::uint32_t, 4> c{};
                        for (std::uint32_t j = 0; j + 1 < perFace_; ++j) {
                            c[j] = vertexOf_[mesh_.origin(corners[j]).index()];
                        }
                        c[perFace_ - 1] = static_cast<std::uint32_t>(k);
                        writeTriangles(k, c);
                    }
                }
            });
            first = faces_.size();
        }
        parallelFor(
            ownVertices_.size(),
            [&](std::size_t begin, std::size_t end) {
                for (std::size_t j = begin; j < end; ++j) {
                    const VertexId v = ownVertices_[j];
                    put(out_.positions.data() + (first + j) * 3, mesh_.position(v));
                    if (withFaces) {
                        // Flat shading never reads a normal here: GL lights the triangle at its last corner.
                        put(out_.normals.data() + (first + j) * 3, mesh_.normal(v));
                    }
                }
            },
            kRecordsPerThread);
    }

    // Where each face's corners start; the fixed kinds need no table.
    void layOutCorners(Progress& progress) {
        const std::size_t n = faces_.size();
        if (perFace_ != 0) {
            cornerTotal_ = n * perFace_;
            return;
        }
        out_.firstCorner.assign(n + 1, 0);
        inBlocks(n, progress, [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) {
                out_.firstCorner[k + 1] = loopLength(faces_[k]);
            }
        });
        std::partial_sum(out_.firstCorner.begin(), out_.firstCorner.end(), out_.firstCorner.begin());
        cornerTotal_ = out_.firstCorner.back();
    }

    // Which corner of a face's drawn loop each half-edge starts; `value(h, f)` per corner.
    template <typename Value>
    void fillCorners(DrawArray<float>& out, Progress& progress, Value value) const {
        out.resize(cornerTotal_ * 3);
        float* base = out.data();
        inBlocks(faces_.size(), progress, [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) {
                const FaceId f = faces_[k];
                float* corner = base + firstCornerOf(k) * 3;
                forEachDrawnCorner(f, [&](HalfEdgeId h) {
                    put(corner, value(h, f));
                    corner += 3;
                });
            }
        });
    }

    // The colour of every drawn corner, 4 bytes each: `value(h, f)` per corner.
    template <typename Value>
    void fillColors(DrawArray<std::uint8_t>& out, Progress& progress, Value value) const {
        out.resize(cornerTotal_ * 4);
        std::uint8_t* base = out.data();
        inBlocks(faces_.size(), progress, [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) {
                const FaceId f = faces_[k];
                std::uint8_t* corner = base + firstCornerOf(k) * 4;
                forEachDrawnCorner(f, [&](HalfEdgeId h) {
                    const Rgba& c = value(h, f);
                    corner[0] = c.r;
                    corner[1] = c.g;
                    corner[2] = c.b;
                    corner[3] = c.a;
                    corner += 4;
                });
            }
        });
    }

    // The faces pass's triangles: a triangle's own three vertices, and quads as two
    // triangles each, (0 1 3) and (1 2 3), as the driver splits the quads of a list: the last
    // corner stays the one flat shading is lit at, and the diagonal the one smooth shading
    // interpolates across. Quads drawn from arrays are split the other way. With a vertex of
    // each face's own, the vertices' fill has laid them out already.
    void fillTriangles(Progress& progress) {
        if (sharing_ == Sharing::FaceVertexLast) {
            return;
        }
        out_.triangles.resize(faces_.size() * (perFace_ == 4 ? 6 : 3));
        inBlocks(faces_.size(), progress, [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) {
                std::array<std::uint32_t, 4> c{};
                drawnVertices(k, c);
                writeTriangles(k, c);
            }
        });
    }

    void writeTriangles(std::size_t k, const std::array<std::uint32_t, 4>& c) {
        if (perFace_ == 4) {
            std::uint32_t* t = out_.triangles.data() + k * 6;
            t[0] = c[0];
            t[1] = c[1];
            t[2] = c[3];
            t[3] = c[1];
            t[4] = c[2];
            t[5] = c[3];
        } else {
            std::copy_n(c.begin(), 3, out_.triangles.data() + k * 3);
        }
    }

    // The lines of every face's drawn outline, in its own turn: an edge two faces share is
    // drawn twice, once each way, as the faces drawn in line mode drew it; a line drawn one way
    // only ends a pixel short of the other way's, so once per edge would change the picture.
    // A face drawn with fewer corners than it has (a quad of a triangle mesh) closes its
    // outline with a line that is no edge, as line mode does.
    void fillEdges(Progress& progress) {
        const std::size_t n = faces_.size();
        std::vector<std::uint32_t> firstLine(n + 1, 0);
        inBlocks(n, progress, [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) {
                firstLine[k + 1] = static_cast<std::uint32_t>(linesOf(k, nullptr));
            }
        });
        std::partial_sum(firstLine.begin(), firstLine.end(), firstLine.begin());
        out_.edges.resize(std::size_t{firstLine.back()} * 2);
        inBlocks(n, progress, [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) {
                linesOf(k, out_.edges.data() + std::size_t{firstLine[k]} * 2);
            }
        });
    }

    // Whether a half-edge lies in no face's loop: a boundary, or an edge of no face. Records
    // run up to the newest half-edge's, which comes first.
    bool hasHalfEdgeOfNoFace() const {
        const auto all = mesh_.halfEdges();
        if (!(all.begin() != all.end())) {
            return false;
        }
        const std::size_t records = std::size_t{(*all.begin()).index()} + 1;
        std::atomic<bool> found{false};
        parallelFor(
            records,
            [&](std::size_t begin, std::size_t end) {
                for (std::size_t i = begin; i < end && !found.load(std::memory_order_relaxed); ++i) {
                    const HalfEdgeId h(static_cast<std::uint32_t>(i));
                    if (!mesh_.isRemoved(h) && Mesh::isOutside(mesh_.face(h))) {
                        found.store(true, std::memory_order_relaxed);
                    }
                }
            },
            kRecordsPerThread * 4);
        return found.load();
    }

    // Closed and oriented one way: every half-edge has a twin in a face, and the signed volume
    // of every connected part has the same sign. The faces are walked on all cores; the parts'
    // volumes are summed in the faces' order, so the answer is the same however they split.
    HiddenSide hiddenSide() const {
        const std::size_t n = faces_.size();
        if (n == 0) {
            return HiddenSide::None;
        }
        // Face indices run up to the newest face's, which comes first.
        DrawArray<std::uint32_t> parent(std::size_t{faces_.front().index()} + 1);
        parallelFor(
            parent.size(),
            [&](std::size_t begin, std::size_t end) {
                std::iota(parent.begin() + static_cast<std::ptrdiff_t>(begin),
                          parent.begin() + static_cast<std::ptrdiff_t>(end), static_cast<std::uint32_t>(begin));
            },
            kRecordsPerThread);
        std::atomic<bool> open{false};
        parallelFor(
            n,
            [&](std::size_t begin, std::size_t end) {
                for (std::size_t k = begin; k < end && !open.load(std::memory_order_relaxed); ++k) {
                    const FaceId f = faces_[k];
                    // A face drawn with fewer corners than it has leaves a hole the inside shows through.
                    if (perFace_ != 0 && loopLength(f) > perFace_) {
                        open.store(true, std::memory_order_relaxed);
                    }
                    forEachLoopCorner(f, [&](HalfEdgeId h) {
                        const HalfEdgeId t = mesh_.twin(h);
                        if (!t.valid() || !mesh_.next(h).valid() || Mesh::isOutside(mesh_.face(t)) ||
                            mesh_.twin(t) != h) {
                            open.store(true, std::memory_order_relaxed);
                            return;
                        }
                        unite(parent, f.index(), mesh_.face(t).index());
                    });
                }
            },
            kRecordsPerThread);
        if (open.load() || hasHalfEdgeOfNoFace()) {
            return HiddenSide::None;
        }
        // Each face's part, found on all cores; then the volumes summed in the faces' order.
        // A part's volume is kept at its root face, the only entry of it ever read, which its
        // own face sets to zero first.
        DrawArray<std::uint32_t> partOf(n);
        DrawArray<double> faceVolume(n);
        DrawArray<double> volume(parent.size());
        parallelFor(
            n,
            [&](std::size_t begin, std::size_t end) {
                for (std::size_t k = begin; k < end; ++k) {
                    partOf[k] = rootOf(parent, faces_[k].index());
                    faceVolume[k] = signedVolume(faces_[k]);
                    if (partOf[k] == faces_[k].index()) {
                        volume[partOf[k]] = 0.0;
                    }
                }
            },
            kRecordsPerThread);
        for (std::size_t k = 0; k < n; ++k) {
            volume[partOf[k]] += faceVolume[k];
        }
        std::atomic<bool> flat{false};
        std::atomic<bool> anyPositive{false};
        std::atomic<bool> anyNegative{false};
        parallelFor(
            n,
            [&](std::size_t begin, std::size_t end) {
                bool positive = false;
                bool negative = false;
                for (std::size_t k = begin; k < end; ++k) {
                    const double v = volume[partOf[k]];
                    if (v == 0.0) {
                        flat.store(true, std::memory_order_relaxed);
                        return;
                    }
                    positive = positive || v > 0.0;
                    negative = negative || v < 0.0;
                }
                if (positive) {
                    anyPositive.store(true, std::memory_order_relaxed);
                }
                if (negative) {
                    anyNegative.store(true, std::memory_order_relaxed);
                }
            },
            kRecordsPerThread);
        if (flat.load()) {
            return HiddenSide::None;
        }
        const bool positive = anyPositive.load();
        const bool negative = anyNegative.load();
        if (positive == negative) {
            return HiddenSide::None;
        }
        return positive ? HiddenSide::Back : HiddenSide::Front;
    }

private:
    std::size_t firstCornerOf(std::size_t k) const {
        return perFace_ != 0 ? k * perFace_ : std::size_t{out_.firstCorner[k]};
    }

    std::uint32_t loopLength(FaceId f) const {
        std::uint32_t n = 0;
        forEachLoopCorner(f, [&n](HalfEdgeId) { ++n; });
        return n;
    }

    // The face's corners from its first half-edge round its loop, or up to where a broken
    // loop ends.
    template <typename Visit>
    void forEachLoopCorner(FaceId f, Visit visit) const {
        const HalfEdgeId start = mesh_.halfEdge(f);
        HalfEdgeId h = start;
        do {
            visit(h);
            h = mesh_.next(h);
        } while (h != start && h.valid());
    }

    // The corners drawn: triangles and quads exactly 3 or 4 along the loop (a triangle in a
    // quad mesh repeats its first corner; a broken loop repeats its last), polygons the loop.
    template <typename Visit>
    void forEachDrawnCorner(FaceId f, Visit visit) const {
        if (perFace_ == 0) {
            forEachLoopCorner(f, visit);
            return;
        }
        HalfEdgeId h = mesh_.halfEdge(f);
        for (std::uint32_t i = 0; i < perFace_; ++i) {
            visit(h);
            const HalfEdgeId next = mesh_.next(h);
            h = next.valid() ? next : h;
        }
    }

    // Whether the face's drawn outline is its whole loop, each line one half-edge.
    bool outlineIsLoop(FaceId f, std::uint32_t& length) const {
        length = loopLength(f);
        const HalfEdgeId last = lastOfLoop(f);
        const bool closedLoop = mesh_.next(last) == mesh_.halfEdge(f);
        return closedLoop && (perFace_ == 0 || length <= perFace_);
    }

    HalfEdgeId lastDrawnCorner(FaceId f) const {
        HalfEdgeId last = mesh_.halfEdge(f);
        forEachDrawnCorner(f, [&last](HalfEdgeId h) { last = h; });
        return last;
    }
    VertexId lastDrawnVertex(FaceId f) const { return mesh_.origin(lastDrawnCorner(f)); }

    HalfEdgeId lastOfLoop(FaceId f) const {
        HalfEdgeId last = mesh_.halfEdge(f);
        forEachLoopCorner(f, [&last](HalfEdgeId h) { last = h; });
        return last;
    }

    // The vertex each of face k's drawn corners is read from (the first perFace_ of `out`).
    void drawnVertices(std::size_t k, std::array<std::uint32_t, 4>& out) const {
        const FaceId f = faces_[k];
        if (sharing_ == Sharing::None) {
            const auto first = static_cast<std::uint32_t>(firstCornerOf(k));
            for (std::uint32_t i = 0; i < perFace_; ++i) {
                out[i] = first + i;
            }
            return;
        }
        std::uint32_t i = 0;
        forEachDrawnCorner(f, [&](HalfEdgeId h) { out[i++] = vertexOf_[mesh_.origin(h).index()]; });
        if (sharing_ == Sharing::FaceVertexLast) {
            out[perFace_ - 1] = static_cast<std::uint32_t>(k);
        }
    }

    // Writes the face's lines (vertex index pairs) to `out` when given; returns how many.
    std::size_t linesOf(std::size_t k, std::uint32_t* out) const {
        const FaceId f = faces_[k];
        const auto first = static_cast<std::uint32_t>(firstCornerOf(k));
        std::array<std::uint32_t, 4> shared{};
        if (out != nullptr && sharing_ != Sharing::None) {
            drawnVertices(k, shared);
        }
        std::size_t lines = 0;
        auto line = [&](std::uint32_t a, std::uint32_t b) {
            if (out != nullptr) {
                out[2 * lines] = sharing_ != Sharing::None ? shared[a] : first + a;
                out[2 * lines + 1] = sharing_ != Sharing::None ? shared[b] : first + b;
            }
            ++lines;
        };
        std::uint32_t length = 0;
        if (outlineIsLoop(f, length)) {
            std::uint32_t i = 0;
            forEachLoopCorner(f, [&](HalfEdgeId) {
                line(i, (i + 1) % length);
                ++i;
            });
            return lines;
        }
        const std::uint32_t drawn = perFace_ != 0 ? perFace_ : length;
        for (std::uint32_t i = 0; i < drawn; ++i) {
            line(i, (i + 1) % drawn);
        }
        return lines;
    }

    double signedVolume(FaceId f) const {
        const HalfEdgeId start = mesh_.halfEdge(f);
        const Vector3& p0 = mesh_.position(mesh_.origin(start));
        double sum = 0.0;
        for (HalfEdgeId h = mesh_.next(start); mesh_.next(h) != start; h = mesh_.next(h)) {
            const Vector3& p1 = mesh_.position(mesh_.origin(h));
            const Vector3& p2 = mesh_.position(mesh_.origin(mesh_.next(h)));
            sum += p0.dot(p1.cross(p2));
        }
        return sum;
    }

    enum class Sharing { None, FaceVertexLast, MeshVertices };

    const Mesh& mesh_;
    std::uint32_t perFace_;
    MeshArrays& out_;
    std::vector<FaceId> faces_;
    std::size_t cornerTotal_ = 0;
    Sharing sharing_ = Sharing::None;
    // By vertex index: the drawn vertex a corner at that vertex reads.
    std::vector<std::uint32_t> vertexOf_;
    std::vector<VertexId> ownVertices_;
    std::size_t vertexTotal_ = 0;
};

void fillPoints(const Mesh& mesh, DrawArray<float>& out, Progress& progress) {
    const std::vector<VertexId> vertices = inDrawOrder<VertexId>(mesh.vertices(), mesh.vertexCount());
    out.resize(vertices.size() * 3);
    inBlocks(vertices.size(), progress, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            put(out.data() + k * 3, mesh.position(vertices[k]));
        }
    });
}

}  // namespace

std::size_t MeshArrays::bytes() const {
    return colors.size() + (positions.size() + normals.size() + points.size()) * sizeof(float) +
           (firstCorner.size() + edges.size() + triangles.size()) * sizeof(std::uint32_t);
}

std::shared_ptr<const MeshArrays> buildMeshArrays(const Mesh& mesh, MeshKind kind, std::uint32_t displayFlags,
                                                  Progress& progress) {
    progress.checkCancel();
    auto arrays = std::make_shared<MeshArrays>();
    arrays->kind = kind;
    arrays->faceCount = static_cast<std::uint64_t>(mesh.faceCount());
    arrays->boundsMin = mesh.boundsMin;
    arrays->boundsMax = mesh.boundsMax;
    const bool faces = (displayFlags & ShowFaces) != 0;
    const bool wireframe = (displayFlags & ShowWireframe) != 0;
    const bool flat = (displayFlags & FlatShading) != 0;
    const bool points = mesh.vertexCount() > 0 && ((displayFlags & ShowPoints) != 0 || mesh.faceCount() == 0);
    const bool drawsFaces = kind != MeshKind::None && mesh.faceCount() > 0;

    // The passes, each a share of the bar by the records it walks.
    const auto faceRecords = static_cast<std::uint64_t>(mesh.faceCount());
    const std::uint64_t shares[5] = {
        drawsFaces && (faces || wireframe) ? faceRecords * 2 : 0, drawsFaces && faces ? faceRecords : 0,
        drawsFaces && wireframe ? faceRecords * 2 : 0, points ? static_cast<std::uint64_t>(mesh.vertexCount()) : 0,
        faces && drawsFaces ? faceRecords / 4 : 0};
    const double whole = static_cast<double>(shares[0] + shares[1] + shares[2] + shares[3] + shares[4]);
    double reached = 0.0;
    auto beginPass = [&](int pass, std::uint64_t units) {
        const double share = whole > 0.0 ? static_cast<double>(shares[pass]) / whole : 0.0;
        progress.beginPhase(reached, reached + share, units);
        reached += share;
    };

    if (drawsFaces && (faces || wireframe)) {
        ArrayBuilder builder(mesh, kind, *arrays);
        // Which side is hidden is a walk of its own, on one thread: it runs beside the fills.
        std::future<HiddenSide> hidden;
        if (faces) {
            hidden = std::async(std::launch::async, [&builder] { return builder.hiddenSide(); });
        }
        beginPass(0, faceRecords);
        arrays->colorSource = faces ? colorSourceOf(mesh, displayFlags) : ColorSource::None;
        // Colours are per corner, which a vertex shared by the faces cannot be.
        if (arrays->colorSource == ColorSource::None) {
            builder.shareVertices(faces && flat, progress);
        }
        auto faceNormal = [&mesh](HalfEdgeId, FaceId f) { return mesh.normal(f); };
        auto vertexNormal = [&mesh](HalfEdgeId h, FaceId) { return mesh.normal(mesh.origin(h)); };
        if (builder.sharesVertices()) {
            if (flat) {
                builder.fillSharedVertices(progress, faces, faceNormal);
            } else {
                builder.fillSharedVertices(progress, faces, vertexNormal);
            }
        } else {
            builder.layOutCorners(progress);
            builder.fillCorners(arrays->positions, progress,
                                [&mesh](HalfEdgeId h, FaceId) { return mesh.position(mesh.origin(h)); });
        }
        if (faces) {
            beginPass(1, faceRecords);
            if (!builder.sharesVertices()) {
                if (flat) {
                    builder.fillCorners(arrays->normals, progress, faceNormal);
                } else {
                    builder.fillCorners(arrays->normals, progress, vertexNormal);
                }
            }
            if (arrays->colorSource == ColorSource::Faces) {
                builder.fillColors(arrays->colors, progress,
                                   [&mesh](HalfEdgeId, FaceId f) -> const Rgba& { return mesh.color(f); });
            } else if (arrays->colorSource == ColorSource::Vertices) {
                builder.fillColors(arrays->colors, progress,
                                   [&mesh](HalfEdgeId h, FaceId) -> const Rgba& { return mesh.color(mesh.origin(h)); });
            }
            if (builder.sharesVertices() || kind == MeshKind::Quads) {
                builder.fillTriangles(progress);
            }
        }
        if (wireframe) {
            beginPass(2, faceRecords);
            builder.fillEdges(progress);
        }
        if (faces) {
            beginPass(4, 1);
            arrays->hiddenSide = hidden.get();
            progress.endPhase();
        }
    }
    if (points) {
        beginPass(3, static_cast<std::uint64_t>(mesh.vertexCount()));
        fillPoints(mesh, arrays->points, progress);
    }
    return arrays;
}

}  // namespace tessary
