/*
 * Measures a mesh and lists its problem places, both from one edge table and the kind of each
 * edge. Components, boundary loops and vertex fans are counted the same way: faces, vertices or
 * corners are joined into sets along edges, and the roots of the sets are counted. The fan step
 * must be given the same edge source as the table. Genus and volume come after the counts, because
 * the counts decide whether either figure exists.
 */
#include "tools/mesh_stats.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <numeric>

#include "mesh/parallel_for.h"
#include "tools/mesh_edge_table.h"

namespace tessary {

namespace {

// Sets joined by union by size; find halves the paths it walks.
class DisjointSets {
public:
    // Every element starts as its own root, in a set of size 1.
    explicit DisjointSets(std::size_t n) : parent_(n), size_(n, 1) { std::iota(parent_.begin(), parent_.end(), 0U); }
    std::uint32_t find(std::uint32_t x) {
        // Each step points x at its grandparent. With the chain 3, 2, 1, 0, find(3) links 3 to 1,
        // moves to 1 and then reaches the root 0. Even a lookup can therefore write to parent_, so
        // one object must not be searched from several threads at once.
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
        // Hanging the smaller set under the larger keeps the paths short.
        if (size_[a] < size_[b]) {
            std::swap(a, b);
        }
        parent_[b] = a;
        size_[a] += size_[b];
    }

private:
    std::vector<std::uint32_t> parent_;
    // Current only at a root; the entry of an element that was hung under another is no longer
    // updated.
    std::vector<std::uint32_t> size_;
};

// For each vertex, how many groups its faces form when joined through the edges with
// exactly two faces; 0 for a vertex no face uses. Groups are sets of corners: each such
// edge joins the two corners at each of its ends, and a face naming a vertex twice has its
// corners there joined as one.
std::vector<std::uint32_t> fanGroups(const Mesh& mesh, const EdgeTable& t, const std::vector<EdgeKind>& kinds,
                                     EdgeSource source) {
    const auto halfEdges = static_cast<std::uint32_t>(mesh.halfEdgeCount());
    // One element per half-edge, standing for its face's corner at the half-edge's origin.
    DisjointSets corners(halfEdges);
    if (source == EdgeSource::Polygons) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> loop;
        for (const FaceId f : mesh.faces()) {
            loop.clear();
            for (const HalfEdgeId h : mesh.faceLoop(f)) {
                loop.emplace_back(mesh.origin(h).index(), h.index());
            }
            // Sorting puts equal vertices side by side. A loop with origins 5, 8, 5 on half-edges
            // 10, 11, 12 becomes (5,10), (5,12), (8,11), and 10 is joined with 12.
            std::sort(loop.begin(), loop.end());
            for (std::size_t k = 1; k < loop.size(); ++k) {
                if (loop[k].first == loop[k - 1].first) {
                    corners.join(loop[k].second, loop[k - 1].second);
                }
            }
        }
    }
    for (std::size_t e = 0; e < t.size(); ++e) {
        // A boundary edge has no second face to join. An edge with three or more faces joins none
        // of them, so fans that meet only along it remain separate groups.
        if (kinds[e] != EdgeKind::Interior && kinds[e] != EdgeKind::Misoriented) {
            continue;
        }
        const HalfEdgeId a = t.sides[t.start[e]];
        const HalfEdgeId b = t.sides[t.start[e] + 1];
        const HalfEdgeId aEnd = mesh.next(a);
        const HalfEdgeId bEnd = mesh.next(b);
        // Opposite sides: a starts where b ends, so a's corner pairs with the one after b. Sides
        // running the same way start together and end together, so the corners pair directly.
        if (kinds[e] == EdgeKind::Interior) {
            corners.join(a.index(), bEnd.index());
            corners.join(aEnd.index(), b.index());
        } else {
            corners.join(a.index(), b.index());
            corners.join(aEnd.index(), bEnd.index());
        }
    }
    std::vector<std::uint32_t> groups(static_cast<std::size_t>(mesh.vertexCount()), 0);
    // Joins only link corners at the same vertex, so the origin of a set's root names the vertex
    // the group belongs to. Half-edges that are no face side were never joined and would each
    // count as a root, hence the test. Two cones touching at their tips give that vertex 2 groups.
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
        // Joining the first side's face with each later one links them all: faces 2, 5, 9 need the
        // joins 2-5 and 2-9. With no side or one side the loop does not run. Edges with three or
        // more faces join here too, unlike in fanGroups.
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
        // Vertices off the boundary are roots of their own sets, so the flag keeps them out. Both
        // ends of a boundary edge are flagged, so the root of a boundary set passes. Two holes
        // sharing a vertex count as one loop.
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
            // A vertex reached only by half-edges that are no face side stays unmarked and counts
            // as unreferenced.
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
    // Rounds up: 5000 faces make 2 blocks, the second holding faces 4096 to 4999. Floating-point
    // sums depend on their order, so the block size must not depend on the thread count.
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
                    // A ring of four corners gives the triangles 0, 1, 2 and 0, 2, 3. Writing the
                    // bound as i + 1 keeps the unsigned size from wrapping below zero on an empty
                    // ring.
                    for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
                        const Vector3 c = (ring[i] - ring[0]).cross(ring[i + 1] - ring[0]);
                        area += 0.5 * c.length();
                        // Signed volume of the tetrahedron from the coordinate origin to the
                        // triangle. Corners (1,0,0), (0,1,0), (0,0,1) give 1/6, and reversing
                        // their order gives -1/6. The parts outside a closed surface cancel, so an
                        // open one has no meaningful sum.
                        volume += ring[0].dot(ring[i].cross(ring[i + 1])) / 6.0;
                    }
                }
                sums[k] = {area, volume};
            }
        },
        4);
    double area = 0.0;
    double volume = 0.0;
    // Added in block order on the calling thread, to keep the rounding the same.
    for (const auto& s : sums) {
        area += s[0];
        volume += s[1];
    }
    return {area, volume};
}

std::string formatReal(double x) {
    std::array<char, 40> buf{};
    // Nine significant digits: 1234567.891234 becomes 1234567.89. A sign, the digits, a point and
    // an exponent fit well within 40 characters. to_chars writes no terminator, so the string ends
    // at the returned pointer.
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
        // The twin table can hold edges without a face; counting them would distort the genus.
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
    // 0 groups means no face uses the vertex and 1 is a single fan, so neither is a problem.
    s.nonManifoldVertices = std::count_if(groups.begin(), groups.end(), [](std::uint32_t g) { return g > 1; });
    progress.advance(3);
    s.unreferencedVertices = countUnreferenced(mesh);
    progress.advance(4);
    const auto [area, volume] = areaAndVolume(mesh);
    s.area = area;
    // Solves V - E + F = 2C - 2g - B for 2g, where C is the components and B the boundary loops. A
    // tetrahedron gives 2 - 4 + 6 - 4 - 0 = 0; a torus of 9 vertices, 27 edges and 18 faces gives
    // 2 - 9 + 27 - 18 = 2, so genus 1. Unreferenced vertices are left out, as each would lower the
    // result by 1. With several components this is the sum of their genera.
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
    // A serial walk, so each list keeps the order of the edge table.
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

// Genus and volume are tested for presence, not value, so a genus of 0 prints "0" and only a
// missing one prints "-".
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
