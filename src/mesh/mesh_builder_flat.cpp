/*
 * Builds the half-edge mesh from one flat corner list, freeing each input and work array after its
 * last use to keep peak memory low. The faces are checked first, then corners are paired through
 * buckets of half-edges by origin vertex; polygons this pairing declines go to the general builder
 * while the input is still whole. Otherwise half-edges are filled first, then vertices, then
 * faces, and the later steps read from the mesh what the freed arrays used to tell. The outgoing
 * counts outlive the other pairing arrays because the boundary linking and the manifold check need
 * them.
 */
#include "mesh/mesh_builder_flat.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "mesh/builder_links.h"
#include "mesh/light_parallel_for.h"
#include "mesh/mesh_builder.h"
#include "mesh/parallel_for.h"

namespace tessary {

namespace {

// No real corner can have this number, because build() sends corner counts of half this size and
// more to the general builder.
constexpr std::uint32_t kNoTwin = UINT32_MAX;
// Out-degrees up to this are scanned; the general builder takes over above it.
constexpr std::uint32_t kMaxScan = 64;

// A view of the input that owns nothing, usable only until the arrays behind it are released. Face
// j's corners run from start[j] to start[j + 1], so start has one entry more than there are faces:
// with starts 0, 3, 7 face 1 has 4 corners, 3 to 6.
struct Faces {
    const std::uint32_t* start;
    const int* corners;
    std::uint32_t first(std::size_t j) const { return start[j]; }
    int size(std::size_t j) const { return static_cast<int>(start[j + 1] - start[j]); }
    const int* of(std::size_t j) const { return corners + start[j]; }
};

bool namesAVertexTwice(const int* corners, int n) {
    // Small faces are compared pair by pair, at most 120 comparisons, which spares an allocation
    // per face.
    if (n <= 16) {
        for (int a = 0; a < n; ++a) {
            for (int b = a + 1; b < n; ++b) {
                if (corners[a] == corners[b]) {
                    return true;
                }
            }
        }
        return false;
    }
    // Sorting a copy brings equal vertices side by side and leaves the face's corner order alone.
    std::vector<int> sorted(corners, corners + n);
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

// Atomic because corners in different blocks may name the same vertex. Relaxed order is enough, as
// the counts are read only after the parallel loop.
void increment(std::uint32_t* counts, std::size_t i) {
    std::atomic_ref<std::uint32_t>(counts[i]).fetch_add(1, std::memory_order_relaxed);
}

// What the face check found. `irregular` means a face with fewer than 3 corners or with a vertex
// named twice; such a mesh is still built, but ends up with BadBoundary.
struct Plan {
    bool valid = true;
    bool irregular = false;
    MeshFlags flags = MeshFlags::None;
};

Plan planFaces(const Faces& faces, std::size_t faceCount, int vertexCount) {
    std::atomic<bool> valid{true};
    std::atomic<bool> irregular{false};
    std::atomic<bool> quads{false};
    std::atomic<bool> polygons{false};
    lightParallelFor(faceCount, [&](std::size_t begin, std::size_t end) {
        // Each block gathers its findings in locals and stores them once at the end, so threads
        // don't contend for the shared flags on every face.
        bool ok = true;
        bool odd = false;
        bool four = false;
        bool more = false;
        for (std::size_t j = begin; j < end && ok; ++j) {
            const int n = faces.size(j);
            const int* c = faces.of(j);
            // An empty face makes the input invalid, while one or two corners only make it
            // irregular. A bad index also ends the block's loop, since nothing can be built from
            // it.
            ok = n >= 1;
            for (int k = 0; k < n; ++k) {
                ok = ok && c[k] >= 0 && c[k] < vertexCount;
            }
            four = four || n == 4;
            more = more || n >= 5;
            odd = odd || n < 3 || (ok && namesAVertexTwice(c, n));
        }
        if (!ok) {
            valid.store(false, std::memory_order_relaxed);
        }
        if (odd) {
            irregular.store(true, std::memory_order_relaxed);
        }
        if (four) {
            quads.store(true, std::memory_order_relaxed);
        }
        if (more) {
            polygons.store(true, std::memory_order_relaxed);
        }
    });
    Plan plan;
    plan.valid = valid.load();
    plan.irregular = irregular.load();
    // Polygons outrank quads: a mesh with a quad and a pentagon gets HasPolygons alone.
    plan.flags = polygons.load() ? MeshFlags::HasPolygons : quads.load() ? MeshFlags::HasQuads : MeshFlags::None;
    return plan;
}

// Per corner its twin corner or kNoTwin, and per vertex the last corner naming it plus one
// and how many corners name it. The search of twin_pairing_parallel.h, in half the room;
// false when an oriented edge occurs twice or a vertex starts too many half-edges. Every
// array here goes back to the system when it is freed, so the mesh made next takes its place.
struct Pairing {
    LazyArray<std::uint32_t> twin;
    LazyArray<std::uint32_t> lastCorner;
    LazyArray<std::uint32_t> outgoing;
    // Set when at least one corner has no twin, so boundary half-edges must be added and linked.
    bool open = false;
};

// Works as a counting sort: corners are put in buckets by origin vertex, then the twin of a->b is
// looked up as the entry running to a in b's bucket. On false, `out` may be partly filled and must
// not be used.
bool pairCorners(const Faces& faces, std::size_t faceCount, std::size_t corners, std::size_t vertexCount,
                 Pairing& out) {
    LazyArray<std::uint32_t> bucketStart(vertexCount + 1);
    lightParallelFor(corners, [&](std::size_t begin, std::size_t end) {
        for (std::size_t e = begin; e < end; ++e) {
            // Vertex v is counted in slot v + 1, so the running sum below leaves the start of v's
            // bucket in slot v. Triangles (0,1,2) and (2,1,3) give counts 1, 2, 2, 1 and starts 0,
            // 1, 3, 5, 6.
            increment(bucketStart.data(), static_cast<std::size_t>(faces.corners[e]) + 1);
        }
    });
    for (std::size_t v = 0; v < vertexCount; ++v) {
        // Tested before the sum is added, while the slot still holds this vertex's own count. The
        // limit bounds the pairwise scan of each bucket below.
        if (bucketStart[v + 1] > kMaxScan) {
            return false;
        }
        bucketStart[v + 1] += bucketStart[v];
    }
    struct Entry {
        int to;
        std::uint32_t corner;
    };
    LazyArray<Entry> entries(corners);
    {
        // A moving copy of the starts, because bucketStart itself is needed unchanged for the
        // scans. The block frees it before the result arrays are made.
        LazyArray<std::uint32_t> fill(vertexCount);
        std::copy(bucketStart.data(), bucketStart.data() + vertexCount, fill.data());
        lightParallelFor(faceCount, [&](std::size_t begin, std::size_t end) {
            for (std::size_t j = begin; j < end; ++j) {
                const int n = faces.size(j);
                const int* c = faces.of(j);
                const std::uint32_t first = faces.first(j);
                for (int k = 0; k < n; ++k) {
                    // Claims one slot per corner. The order inside a bucket depends on thread
                    // timing, so nothing later may rely on it.
                    const std::uint32_t at =
                        std::atomic_ref<std::uint32_t>(fill[c[k]]).fetch_add(1, std::memory_order_relaxed);
                    entries[at] = {c[(k + 1) % n], first + static_cast<std::uint32_t>(k)};
                }
            }
        });
    }
    std::atomic<bool> duplicate{false};
    out.lastCorner = LazyArray<std::uint32_t>(vertexCount);
    out.outgoing = LazyArray<std::uint32_t>(vertexCount);
    lightParallelFor(vertexCount, [&](std::size_t begin, std::size_t end) {
        for (std::size_t v = begin; v < end && !duplicate.load(std::memory_order_relaxed); ++v) {
            std::uint32_t last = 0;
            for (std::uint32_t x = bucketStart[v]; x < bucketStart[v + 1]; ++x) {
                // The highest corner is taken rather than the last entry, which gives the same
                // result for any bucket order.
                last = std::max(last, entries[x].corner + 1);
                for (std::uint32_t y = x + 1; y < bucketStart[v + 1]; ++y) {
                    // Two half-edges with the same origin and the same end: a twin could not be
                    // chosen between them, so the whole pairing is given up.
                    if (entries[x].to == entries[y].to) {
                        duplicate.store(true, std::memory_order_relaxed);
                    }
                }
            }
            out.lastCorner[v] = last;
            out.outgoing[v] = bucketStart[v + 1] - bucketStart[v];
        }
    });
    if (duplicate.load()) {
        return false;
    }
    out.twin = LazyArray<std::uint32_t>(corners);
    std::atomic<bool> open{false};
    lightParallelFor(faceCount, [&](std::size_t begin, std::size_t end) {
        bool boundary = false;
        for (std::size_t j = begin; j < end; ++j) {
            const int n = faces.size(j);
            const int* c = faces.of(j);
            const std::uint32_t first = faces.first(j);
            const auto last = first + static_cast<std::uint32_t>(n);
            for (int k = 0; k < n; ++k) {
                const int a = c[k];
                const int b = c[(k + 1) % n];
                std::uint32_t match = kNoTwin;
                // In the example above corner 1 runs 1->2; bucket 2 holds corner 2 (to 0) and
                // corner 3 (to 1), so its twin is 3. The first hit is the only one, as doubled
                // edges were ruled out.
                for (std::uint32_t x = bucketStart[b]; x < bucketStart[b + 1]; ++x) {
                    if (entries[x].to == a) {
                        const std::uint32_t g = entries[x].corner;
                        // A match inside the same face is refused and both sides become boundary:
                        // in a face of two corners, a->b and b->a would otherwise be twins of each
                        // other.
                        match = g >= first && g < last ? kNoTwin : g;
                        break;
                    }
                }
                out.twin[first + static_cast<std::uint32_t>(k)] = match;
                boundary = boundary || match == kNoTwin;
            }
        }
        if (boundary) {
            open.store(true, std::memory_order_relaxed);
        }
    });
    out.open = open.load();
    return true;
}

// The general builder on the same polygons, for what the compact search leaves to it.
bool buildInGeneral(CornerLists& in, Mesh& mesh, MeshFlags& flags, Progress& progress) {
    const auto faceCount = static_cast<std::size_t>(in.faceCount);
    std::vector<int> counts(faceCount);
    std::vector<const int*> faces(faceCount);
    for (std::size_t j = 0; j < faceCount; ++j) {
        counts[j] = static_cast<int>(in.faceStart[j + 1] - in.faceStart[j]);
        // Points into the input's own corner array, so this must run before anything is released.
        faces[j] = in.corners.data() + in.faceStart[j];
    }
    return buildMeshFromPolygons(in.vertexCount, in.coords.data(), in.faceCount, counts.data(), faces.data(), in.stride,
                                 mesh, flags, progress);
}

// The half-edge of the same face whose `next` is corner e: a face's corners run from its
// half-edge to the next face's.
std::uint32_t previousCorner(const Mesh& mesh, std::uint32_t e, std::uint32_t corners) {
    // Needs every face's half-edge set. Adding the length before taking 1 keeps the unsigned value
    // from wrapping: for a face from 3 to 6, e = 3 gives 3 + (0 + 3 - 1) % 3 = 5.
    const std::uint32_t j = mesh.face(HalfEdgeId(e)).index();
    const std::uint32_t first = mesh.halfEdge(FaceId(j)).index();
    const std::uint32_t end =
        j + 1 < static_cast<std::uint32_t>(mesh.faceCount()) ? mesh.halfEdge(FaceId(j + 1)).index() : corners;
    return first + (e - first + (end - first) - 1) % (end - first);
}

void releaseAll(CornerLists& in) {
    in.coords.release();
    in.faceStart.release();
    in.corners.release();
}

bool build(CornerLists& in, Mesh& mesh, MeshFlags& flags, Progress& progress) {
    if (in.vertexCount < 0 || in.faceCount < 0 || in.stride < 3) {
        return false;
    }
    const auto vertices = static_cast<std::size_t>(in.vertexCount);
    const auto faceCount = static_cast<std::size_t>(in.faceCount);
    const std::size_t corners = in.cornerCount();
    const Faces faces{in.faceStart.data(), in.corners.data()};

    // Four phases of about equal cost, as in the general builder.
    progress.beginPhase(0.0, 0.25, 1);
    const Plan plan = planFaces(faces, faceCount, in.vertexCount);
    if (!plan.valid) {
        return false;
    }
    progress.endPhase();
    // A corner adds at most one boundary half-edge, so fewer than kNoTwin / 2 corners keep the
    // total below kNoTwin.
    Pairing pairing;
    // Boundary half-edges are numbered after the corners: each must fit a 32-bit handle.
    if (corners >= kNoTwin / 2 || !pairCorners(faces, faceCount, corners, vertices, pairing)) {
        // The first quarter is already counted, so the general builder's whole range is placed on
        // what remains.
        const Progress::Scope scope(progress, 0.25, 1.0);
        return buildInGeneral(in, mesh, flags, progress);
    }
    flags = plan.flags;
    progress.beginPhase(0.25, 0.5, 1);
    progress.endPhase();
    progress.beginPhase(0.5, 0.75, 4);

    const std::vector<std::uint32_t> boundaryBefore =
        boundaryCornersBeforeBlocks(corners, [&](std::size_t first, std::size_t last) {
            return std::count(pairing.twin.data() + first, pairing.twin.data() + last, kNoTwin);
        });
    const std::size_t halfEdges = corners + boundaryBefore.back();

    // The half-edges first, while the corners and twins they are made from are held; then
    // the vertices and the faces, once those are freed.
    mesh.clear();
    // Vertices and faces stay at zero records for now, so their arrays don't add to the memory
    // held by the corners and twins.
    mesh.resizeRecords(0, halfEdges, 0);
    progress.advance(1);
    lightParallelFor(faceCount, [&](std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end && !progress.cancelRequested(); ++j) {
            const FaceId f(static_cast<std::uint32_t>(j));
            const std::uint32_t first = faces.first(j);
            const int n = faces.size(j);
            const int* c = faces.of(j);
            for (int k = 0; k < n; ++k) {
                const HalfEdgeId h(first + static_cast<std::uint32_t>(k));
                mesh.setOrigin(h, VertexId(static_cast<std::uint32_t>(c[k])));
                mesh.setFace(h, f);
                mesh.setNext(h, HalfEdgeId(first + static_cast<std::uint32_t>((k + 1) % n)));
            }
        }
    });
    // A cancelled loop leaves blank half-edges behind, so this comes before any step that reads
    // them.
    progress.checkCancel();
    // The loop above was the last reader of the corner list; `faces` must not be used for corners
    // from here on.
    in.corners.release();
    addBoundaryHalfEdges(mesh, corners, boundaryBefore, pairing.outgoing.data(), progress,
                         [&pairing](std::size_t e) -> std::optional<std::uint32_t> {
                             const std::uint32_t t = pairing.twin[e];
                             if (t == kNoTwin) {
                                 return std::nullopt;
                             }
                             return t;
                         });
    progress.checkCancel();
    pairing.twin.release();
    in.faceStart.release();  // the half-edges' faces say where each face's run begins
    progress.advance(2);

    // Grows only the vertex arrays; the half-edge count is repeated so those records stay.
    mesh.resizeRecords(vertices, halfEdges, 0);
    const auto stride = static_cast<std::size_t>(in.stride);
    lightParallelFor(vertices, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const VertexId v(static_cast<std::uint32_t>(i));
            mesh.position(v).fromFloats(in.coords.data() + i * stride);
            if (pairing.lastCorner[i] != 0) {
                mesh.setHalfEdge(v, HalfEdgeId(pairing.lastCorner[i] - 1));
            }
        }
    });
    in.coords.release();
    pairing.lastCorner.release();

    mesh.resizeRecords(vertices, halfEdges, faceCount);
    lightParallelFor(corners, [&](std::size_t begin, std::size_t end) {
        for (std::size_t e = begin; e < end; ++e) {
            const HalfEdgeId h(static_cast<std::uint32_t>(e));
            const FaceId f = mesh.face(h);
            // Corners lie in face order and no face is empty, so a face starts where the face
            // changes: faces 0 0 0 1 1 1 1 start at 0 and 3. Each face is therefore written by one
            // thread, and looking back across a block's edge only reads half-edges that no one
            // changes here.
            if (e == 0 || mesh.face(HalfEdgeId(static_cast<std::uint32_t>(e - 1))) != f) {
                mesh.setHalfEdge(f, h);
            }
        }
    });
    progress.advance(3);
    progress.endPhase();

    progress.beginPhase(0.75, 1.0, 1);
    if (faceCount == 0 || !pairing.open) {
        flags |= MeshFlags::Closed;
    }
    // The previous corner is worked out from the mesh, since the face starts are gone; that needs
    // the face half-edges set just above.
    if (pairing.open && faceCount != 0 &&
        !linkBoundaries(mesh, corners, pairing.outgoing.data(), [&mesh, corners](std::uint32_t e) {
            return previousCorner(mesh, e, static_cast<std::uint32_t>(corners));
        })) {
        flags |= MeshFlags::BadBoundary;
    }
    // Doubled edges need no test here, because pairCorners() turns them away.
    if (!hasFlag(flags, MeshFlags::BadBoundary) &&
        (plan.irregular || !verticesAreManifold(mesh, pairing.outgoing.data(), vertices))) {
        flags |= MeshFlags::BadBoundary;
    }
    progress.endPhase();
    return true;
}

}  // namespace

bool buildMeshFromCornerLists(CornerLists& input, Mesh& mesh, MeshFlags& flags, Progress& progress) {
    // Empties the input however build() ends, also when a cancel throws. Some arrays may have been
    // released by then, so release() can run on them a second time.
    struct Emptied {
        CornerLists& input;
        ~Emptied() { releaseAll(input); }
    } emptied{input};
    return build(input, mesh, flags, progress);
}

}  // namespace tessary
