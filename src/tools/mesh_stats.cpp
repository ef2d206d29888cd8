#include "tools/mesh_stats.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <numeric>

#include "mesh/parallel_for.h"

namespace tessary {

namespace {

constexpr std::uint32_t kNone = 0xffffffffU;

// Sets joined by union by size; find halves the paths it walks.
class DisjointSets {
public:
    explicit DisjointSets(std::size_t n) : parent_(n), size_(n, 1) {
        std::iota(parent_.begin(), parent_.end(), 0U);
    }
    std::uint32_t find(std::uint32_t x) {
        while (parent_[x] != x) {
            parent_[x] = parent_[parent_[x]];
            x = parent_[x];
        }
        return x;
    }
    void join(std::uint32_t a, std::uint32_t b) {
        a = find(a);
        b = find(b);
        if (a == b) {
            return;
        }
        if (size_[a] < size_[b]) {
            std::swap(a, b);
        }
        parent_[b] = a;
        size_[a] += size_[b];
    }

private:
    std::vector<std::uint32_t> parent_;
    std::vector<std::uint32_t> size_;
};

// Every edge with the face half-edges that run along it ("sides"), in one flat array: edge i
// has sides[start[i] .. start[i + 1]). A side's corner at its origin is the side itself, its
// corner at the other end is its `next`.
struct EdgeTable {
    std::vector<std::uint32_t> start{0};
    std::vector<HalfEdgeId> sides;
    std::vector<VertexId> from;
    std::vector<VertexId> to;

    std::size_t size() const { return from.size(); }
    std::uint32_t sideCount(std::size_t e) const { return start[e + 1] - start[e]; }
};

bool isFaceSide(const Mesh& mesh, HalfEdgeId h) {
    return h.valid() && !mesh.isRemoved(h) && !Mesh::isOutside(mesh.face(h));
}

// One edge per twin pair, from the lower-numbered half-edge of the two, in half-edge order.
// Fixed blocks count their edges and sides, then fill their part of the table, so the table
// is the same on any number of cores.
EdgeTable edgesFromTwins(const Mesh& mesh, Progress& progress) {
    constexpr std::size_t kHalfEdgesPerBlock = 65536;
    const auto count = static_cast<std::size_t>(mesh.halfEdgeCount());
    const std::size_t blocks = (count + kHalfEdgesPerBlock - 1) / kHalfEdgesPerBlock;
    const auto ownsEdge = [&mesh](std::uint32_t i) {
        const HalfEdgeId o = mesh.twin(HalfEdgeId(i));
        return !mesh.isRemoved(HalfEdgeId(i)) && !(o.valid() && o.index() < i);
    };
    const auto blockEnd = [&](std::size_t k) { return std::min(count, (k + 1) * kHalfEdgesPerBlock); };
    progress.beginPhase(0.0, 0.3, 2);
    // Edges and sides before each block.
    std::vector<std::uint32_t> edgesBefore(blocks + 1, 0);
    std::vector<std::uint32_t> sidesBefore(blocks + 1, 0);
    parallelFor(
        blocks,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) {
                std::uint32_t edges = 0;
                std::uint32_t sides = 0;
                for (auto i = static_cast<std::uint32_t>(k * kHalfEdgesPerBlock); i < blockEnd(k); ++i) {
                    if (ownsEdge(i)) {
                        ++edges;
                        sides += (isFaceSide(mesh, HalfEdgeId(i)) ? 1U : 0U) +
                                 (isFaceSide(mesh, mesh.twin(HalfEdgeId(i))) ? 1U : 0U);
                    }
                }
                edgesBefore[k + 1] = edges;
                sidesBefore[k + 1] = sides;
            }
        },
        1);
    for (std::size_t k = 0; k < blocks; ++k) {
        edgesBefore[k + 1] += edgesBefore[k];
        sidesBefore[k + 1] += sidesBefore[k];
    }
    progress.advance(1);
    EdgeTable t;
    t.from.resize(edgesBefore[blocks]);
    t.to.resize(edgesBefore[blocks]);
    t.start.resize(edgesBefore[blocks] + 1, 0);
    t.sides.resize(sidesBefore[blocks]);
    parallelFor(
        blocks,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) {
                std::uint32_t e = edgesBefore[k];
                std::uint32_t side = sidesBefore[k];
                for (auto i = static_cast<std::uint32_t>(k * kHalfEdgesPerBlock); i < blockEnd(k); ++i) {
                    if (!ownsEdge(i)) {
                        continue;
                    }
                    const HalfEdgeId h(i);
                    const HalfEdgeId o = mesh.twin(h);
                    t.from[e] = mesh.origin(h);
                    t.to[e] = o.valid() ? mesh.origin(o) : mesh.origin(mesh.next(h));
                    for (const HalfEdgeId s : {h, o}) {
                        if (isFaceSide(mesh, s)) {
                            t.sides[side++] = s;
                        }
                    }
                    t.start[++e] = side;
                }
            }
        },
        1);
    progress.endPhase();
    return t;
}

// One edge per pair of vertices that some face runs between, from the faces' corner loops.
EdgeTable edgesFromPolygons(const Mesh& mesh, Progress& progress) {
    struct Corner {
        std::uint64_t key;  // the two vertices, lower first
        HalfEdgeId side;
    };
    std::vector<Corner> corners;
    corners.reserve(static_cast<std::size_t>(mesh.halfEdgeCount()));
    const auto faces = static_cast<std::uint32_t>(mesh.faceCount());
    progress.beginPhase(0.0, 0.15, faces);
    for (std::uint32_t j = 0; j < faces; ++j) {
        for (const HalfEdgeId h : mesh.faceLoop(FaceId(j))) {
            const std::uint32_t a = mesh.origin(h).index();
            const std::uint32_t b = mesh.origin(mesh.next(h)).index();
            corners.push_back({(std::uint64_t{std::min(a, b)} << 32) | std::max(a, b), h});
        }
        progress.advance(j);
    }
    progress.endPhase();
    progress.beginPhase(0.15, 0.3, 1);
    std::sort(corners.begin(), corners.end(), [](const Corner& x, const Corner& y) {
        return x.key != y.key ? x.key < y.key : x.side.index() < y.side.index();
    });
    progress.endPhase();
    EdgeTable t;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (i == 0 || corners[i].key != corners[i - 1].key) {
            if (i != 0) {
                t.start.push_back(static_cast<std::uint32_t>(t.sides.size()));
            }
            t.from.emplace_back(static_cast<std::uint32_t>(corners[i].key >> 32));
            t.to.emplace_back(static_cast<std::uint32_t>(corners[i].key & 0xffffffffU));
        }
        t.sides.push_back(corners[i].side);
    }
    if (!corners.empty()) {
        t.start.push_back(static_cast<std::uint32_t>(t.sides.size()));
    }
    return t;
}

EdgeTable edgeTable(const Mesh& mesh, EdgeSource source, Progress& progress) {
    return source == EdgeSource::Twins ? edgesFromTwins(mesh, progress) : edgesFromPolygons(mesh, progress);
}

enum class EdgeKind : std::uint8_t { Interior, Boundary, NonManifold, Misoriented, Unused };

EdgeKind kindOf(const Mesh& mesh, const EdgeTable& t, std::size_t e) {
    const std::uint32_t n = t.sideCount(e);
    if (n == 0) {
        return EdgeKind::Unused;
    }
    if (n == 1) {
        return EdgeKind::Boundary;
    }
    if (n >= 3) {
        return EdgeKind::NonManifold;
    }
    const HalfEdgeId a = t.sides[t.start[e]];
    const HalfEdgeId b = t.sides[t.start[e] + 1];
    return mesh.origin(a) == mesh.origin(b) ? EdgeKind::Misoriented : EdgeKind::Interior;
}

std::vector<EdgeKind> edgeKinds(const Mesh& mesh, const EdgeTable& t) {
    std::vector<EdgeKind> kinds(t.size());
    parallelFor(t.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t e = begin; e < end; ++e) {
            kinds[e] = kindOf(mesh, t, e);
        }
    });
    return kinds;
}

// For each vertex, how many groups its faces form when joined through the edges with
// exactly two faces; 0 for a vertex no face uses. Groups are sets of corners: each such
// edge joins the two corners at each of its ends, and a face naming a vertex twice has its
// corners there joined as one.
std::vector<std::uint32_t> fanGroups(const Mesh& mesh, const EdgeTable& t, const std::vector<EdgeKind>& kinds,
                                     EdgeSource source) {
    const auto halfEdges = static_cast<std::uint32_t>(mesh.halfEdgeCount());
    DisjointSets corners(halfEdges);
    if (source == EdgeSource::Polygons) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> loop;
        for (const FaceId f : mesh.faces()) {
            loop.clear();
            for (const HalfEdgeId h : mesh.faceLoop(f)) {
                loop.emplace_back(mesh.origin(h).index(), h.index());
            }
            std::sort(loop.begin(), loop.end());
            for (std::size_t k = 1; k < loop.size(); ++k) {
                if (loop[k].first == loop[k - 1].first) {
                    corners.join(loop[k].second, loop[k - 1].second);
                }
            }
        }
    }
    for (std::size_t e = 0; e < t.size(); ++e) {
        if (kinds[e] != EdgeKind::Interior && kinds[e] != EdgeKind::Misoriented) {
            continue;
        }
        const HalfEdgeId a = t.sides[t.start[e]];
        const HalfEdgeId b = t.sides[t.start[e] + 1];
        const HalfEdgeId aEnd = mesh.next(a);
        const HalfEdgeId bEnd = mesh.next(b);
        if (kinds[e] == EdgeKind::Interior) {
            corners.join(a.index(), bEnd.index());
            corners.join(aEnd.index(), b.index());
        } else {
            corners.join(a.index(), b.index());
            corners.join(aEnd.index(), bEnd.index());
        }
    }
    std::vector<std::uint32_t> groups(static_cast<std::size_t>(mesh.vertexCount()), 0);
    for (std::uint32_t i = 0; i < halfEdges; ++i) {
        const HalfEdgeId h(i);
        if (isFaceSide(mesh, h) && corners.find(i) == i) {
            ++groups[mesh.origin(h).index()];
        }
    }
    return groups;
}

std::int64_t countComponents(const Mesh& mesh, const EdgeTable& t) {
    const auto faces = static_cast<std::uint32_t>(mesh.faceCount());
    DisjointSets sets(faces);
    for (std::size_t e = 0; e < t.size(); ++e) {
        for (std::uint32_t k = t.start[e] + 1; k < t.start[e + 1]; ++k) {
            sets.join(mesh.face(t.sides[t.start[e]]).index(), mesh.face(t.sides[k]).index());
        }
    }
    std::int64_t roots = 0;
    for (std::uint32_t j = 0; j < faces; ++j) {
        roots += sets.find(j) == j ? 1 : 0;
    }
    return roots;
}

std::int64_t countBoundaryLoops(const Mesh& mesh, const EdgeTable& t, const std::vector<EdgeKind>& kinds) {
    const auto vertices = static_cast<std::uint32_t>(mesh.vertexCount());
    DisjointSets sets(vertices);
    std::vector<std::uint8_t> onBoundary(vertices, 0);
    for (std::size_t e = 0; e < t.size(); ++e) {
        if (kinds[e] == EdgeKind::Boundary) {
            sets.join(t.from[e].index(), t.to[e].index());
            onBoundary[t.from[e].index()] = 1;
            onBoundary[t.to[e].index()] = 1;
        }
    }
    std::int64_t loops = 0;
    for (std::uint32_t v = 0; v < vertices; ++v) {
        loops += onBoundary[v] != 0 && sets.find(v) == v ? 1 : 0;
    }
    return loops;
}

std::int64_t countUnreferenced(const Mesh& mesh) {
    const auto vertices = static_cast<std::size_t>(mesh.vertexCount());
    std::vector<std::uint8_t> used(vertices, 0);
    const auto halfEdges = static_cast<std::size_t>(mesh.halfEdgeCount());
    // Racing stores all write 1, through atomic_ref so that they are no data race.
    parallelFor(halfEdges, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const HalfEdgeId h(static_cast<std::uint32_t>(i));
            if (isFaceSide(mesh, h)) {
                std::atomic_ref<std::uint8_t>(used[mesh.origin(h).index()]).store(1, std::memory_order_relaxed);
            }
        }
    });
    return static_cast<std::int64_t>(std::count(used.begin(), used.end(), std::uint8_t{0}));
}

// Area and signed volume of the faces, each fanned from its first corner. The blocks are
// fixed, so the sums are the same on any number of cores.
std::pair<double, double> areaAndVolume(const Mesh& mesh) {
    constexpr std::size_t kFacesPerBlock = 4096;
    const auto faces = static_cast<std::size_t>(mesh.faceCount());
    const std::size_t blocks = (faces + kFacesPerBlock - 1) / kFacesPerBlock;
    std::vector<std::array<double, 2>> sums(blocks, {0.0, 0.0});
    parallelFor(
        blocks,
        [&](std::size_t begin, std::size_t end) {
            std::vector<Vector3> ring;
            for (std::size_t k = begin; k < end; ++k) {
                double area = 0.0;
                double volume = 0.0;
                for (std::size_t j = k * kFacesPerBlock; j < std::min(faces, (k + 1) * kFacesPerBlock); ++j) {
                    ring.clear();
                    for (const HalfEdgeId h : mesh.faceLoop(FaceId(static_cast<std::uint32_t>(j)))) {
                        ring.push_back(mesh.position(mesh.origin(h)));
                    }
                    for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
                        const Vector3 c = (ring[i] - ring[0]).cross(ring[i + 1] - ring[0]);
                        area += 0.5 * c.length();
                        volume += ring[0].dot(ring[i].cross(ring[i + 1])) / 6.0;
                    }
                }
                sums[k] = {area, volume};
            }
        },
        4);
    double area = 0.0;
    double volume = 0.0;
    for (const auto& s : sums) {
        area += s[0];
        volume += s[1];
    }
    return {area, volume};
}

std::string formatReal(double x) {
    std::array<char, 40> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::general, 9);
    return std::string(buf.data(), res.ptr);
}

}  // namespace

MeshStats computeMeshStats(const Mesh& mesh, EdgeSource source, Progress& progress) {
    const EdgeTable t = edgeTable(mesh, source, progress);
    progress.beginPhase(0.3, 1.0, 5);
    const std::vector<EdgeKind> kinds = edgeKinds(mesh, t);
    MeshStats s;
    std::int64_t edges = 0;
    for (const EdgeKind k : kinds) {
        edges += k != EdgeKind::Unused ? 1 : 0;
        s.boundaryEdges += k == EdgeKind::Boundary ? 1 : 0;
        s.nonManifoldEdges += k == EdgeKind::NonManifold ? 1 : 0;
        s.misorientedEdges += k == EdgeKind::Misoriented ? 1 : 0;
    }
    progress.advance(1);
    s.components = countComponents(mesh, t);
    s.boundaryLoops = countBoundaryLoops(mesh, t, kinds);
    progress.advance(2);
    const std::vector<std::uint32_t> groups = fanGroups(mesh, t, kinds, source);
    s.nonManifoldVertices = std::count_if(groups.begin(), groups.end(), [](std::uint32_t g) { return g > 1; });
    progress.advance(3);
    s.unreferencedVertices = countUnreferenced(mesh);
    progress.advance(4);
    const auto [area, volume] = areaAndVolume(mesh);
    s.area = area;
    if (s.nonManifoldEdges == 0 && s.misorientedEdges == 0 && s.nonManifoldVertices == 0) {
        const std::int64_t referenced = mesh.vertexCount() - s.unreferencedVertices;
        const std::int64_t twice = 2 * s.components - referenced + edges - mesh.faceCount() - s.boundaryLoops;
        s.genus = twice / 2;
    }
    // A volume needs a closed, consistently oriented surface along every edge; a vertex
    // where two closed pieces touch encloses the sum of theirs.
    if (s.boundaryEdges == 0 && s.nonManifoldEdges == 0 && s.misorientedEdges == 0) {
        s.volume = volume;
    }
    progress.endPhase();
    return s;
}

MeshProblems findMeshProblems(const Mesh& mesh, EdgeSource source, Progress& progress) {
    const EdgeTable t = edgeTable(mesh, source, progress);
    progress.beginPhase(0.3, 1.0, 2);
    const std::vector<EdgeKind> kinds = edgeKinds(mesh, t);
    MeshProblems p;
    for (std::size_t e = 0; e < t.size(); ++e) {
        const std::pair<VertexId, VertexId> ends{t.from[e], t.to[e]};
        switch (kinds[e]) {
            case EdgeKind::Boundary:
                p.boundaryEdges.push_back(ends);
                break;
            case EdgeKind::NonManifold:
                p.nonManifoldEdges.push_back(ends);
                break;
            case EdgeKind::Misoriented:
                p.misorientedEdges.push_back(ends);
                break;
            default:
                break;
        }
    }
    progress.advance(1);
    const std::vector<std::uint32_t> groups = fanGroups(mesh, t, kinds, source);
    for (std::uint32_t v = 0; v < groups.size(); ++v) {
        if (groups[v] > 1) {
            p.nonManifoldVertices.emplace_back(v);
        }
    }
    progress.endPhase();
    return p;
}

std::vector<std::pair<std::string, std::string>> meshStatsLines(const MeshStats& s) {
    const auto count = [](std::int64_t n) { return std::to_string(n); };
    return {
        {"Components", count(s.components)},
        {"Unreferenced vertices", count(s.unreferencedVertices)},
        {"Boundary edges", count(s.boundaryEdges)},
        {"Boundary loops", count(s.boundaryLoops)},
        {"Non-manifold edges", count(s.nonManifoldEdges)},
        {"Misoriented edges", count(s.misorientedEdges)},
        {"Non-manifold vertices", count(s.nonManifoldVertices)},
        {"Genus", s.genus ? count(*s.genus) : "-"},
        {"Area", formatReal(s.area)},
        {"Volume", s.volume ? formatReal(*s.volume) : "-"},
    };
}

}  // namespace tessary
