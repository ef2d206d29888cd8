/*
 * Cleans repair polygons in place: merges close vertices and drops unused vertices, degenerate
 * faces and small pieces. The dropping steps first mark what stays, one flag per vertex or face,
 * and only then call dropVertices or dropFaces, so the numbers hold while they decide. Welding has
 * two stages: weldTargets maps each vertex to the one it becomes, and weldVertices rewrites the
 * faces through that map. removeSmallComponents finds the pieces by joining faces over the shared
 * edges that EdgeUses lists.
 */
#include "tools/repair_cleanup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "tools/repair_edges.h"

namespace tessary {

namespace {

struct Cell {
    std::int64_t x, y, z;
    bool operator==(const Cell&) const = default;
};

struct CellHash {
    std::size_t operator()(const Cell& c) const {
        std::uint64_t h = 1469598103934665603ULL;
        for (const std::int64_t v : {c.x, c.y, c.z}) {
            // Unsigned arithmetic wraps, so overflow is well defined here. Multiplying between the
            // axes makes their order count; cells that still collide are told apart by operator==.
            h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ULL;
        }
        return static_cast<std::size_t>(h);
    }
};

// Coordinates far beyond the cell size all land in the outermost cells, which only makes
// those cells crowded; the distance test below still decides.
std::int64_t cellIndex(double c, double size) {
    constexpr double kLimit = 4.0e18;
    // The clamp must come before the cast, since converting a double beyond the range of int64 is
    // undefined, and its limit leaves room to step to a neighbour cell. floor keeps the cells
    // equally wide around zero: with size 2, -0.5 falls in cell -1 and 0.5 in cell 0.
    return static_cast<std::int64_t>(std::clamp(std::floor(c / size), -kLimit, kLimit));
}

// The same key for -0 and +0, which are the same position.
Cell exactKey(const Vector3& p) {
    const auto bits = [](double d) {
        // Adding +0 turns -0 into +0 and leaves other numbers as they were; the bits of the two
        // zeros differ in the sign.
        d += 0.0;
        std::int64_t b = 0;
        std::memcpy(&b, &d, sizeof b);
        return b;
    };
    return {bits(p.x), bits(p.y), bits(p.z)};
}

double squaredDistance(const Vector3& a, const Vector3& b) {
    const Vector3 d = a - b;
    return d.dot(d);
}

// The kept vertices of each cell, as a list through `nextInCell` in vertex order, so that a
// cell costs no allocation of its own.
struct CellList {
    int first = -1;
    int last = -1;
};

// Where each vertex goes: itself, or the earlier kept vertex it merges into.
std::vector<int> weldTargets(const RepairPolygons& polygons, double tolerance, Progress& progress) {
    const std::size_t n = polygons.vertexCount();
    std::vector<int> target(n);
    std::vector<int> nextInCell(n, -1);
    std::unordered_map<Cell, CellList, CellHash> cells;
    cells.reserve(n);
    const double limit = tolerance * tolerance;
    progress.beginPhase(0.0, 0.7, n);
    for (std::size_t v = 0; v < n; ++v) {
        const Vector3& p = polygons.positions[v];
        int into = -1;
        Cell home{};
        if (tolerance == 0.0) {
            home = exactKey(p);
            if (const auto found = cells.find(home); found != cells.end()) {
                // With exact keys a cell holds one kept vertex at most, since any later one at
                // that position merges into it.
                into = found->second.first;
            }
        } else {
            // Cells twice the tolerance wide: whatever lies within it is in the point's own
            // cell or, along each axis, the neighbour on the side of the half it is in.
            const double size = 2.0 * tolerance;
            home = {cellIndex(p.x, size), cellIndex(p.y, size), cellIndex(p.z, size)};
            const auto side = [size](double c, std::int64_t cell) {
                // With tolerance 1 the cells are 2 wide. A point at 4.5 is in the lower half of
                // cell 2, which starts at 4, so cell 1 is searched too; cell 3 starts 1.5 away and
                // cannot hold a match.
                return c - static_cast<double>(cell) * size < 0.5 * size ? -1 : 1;
            };
            const std::int64_t sx = side(p.x, home.x);
            const std::int64_t sy = side(p.y, home.y);
            const std::int64_t sz = side(p.z, home.z);
            // Two choices on each axis make 8 lookups, where a full neighbourhood would take 27.
            for (const std::int64_t dx : {std::int64_t{0}, sx}) {
                for (const std::int64_t dy : {std::int64_t{0}, sy}) {
                    for (const std::int64_t dz : {std::int64_t{0}, sz}) {
                        const auto found = cells.find({home.x + dx, home.y + dy, home.z + dz});
                        if (found == cells.end()) {
                            continue;
                        }
                        // Each cell's list is in vertex order: its first match is its earliest.
                        for (int w = found->second.first; w >= 0 && (into < 0 || w < into);
                             w = nextInCell[static_cast<std::size_t>(w)]) {
                            // The comparison is strict: a vertex exactly at the tolerance stays
                            // apart.
                            if (squaredDistance(p, polygons.positions[static_cast<std::size_t>(w)]) < limit) {
                                into = w;
                                break;
                            }
                        }
                    }
                }
            }
        }
        if (into >= 0) {
            target[v] = into;
        } else {
            target[v] = static_cast<int>(v);
            // Only vertices that stay enter the grid, so a target is its own target and one lookup
            // in the map is final. Appending at the end keeps the list in vertex order, which the
            // search above relies on.
            CellList& list = cells[home];
            if (list.last >= 0) {
                nextInCell[static_cast<std::size_t>(list.last)] = static_cast<int>(v);
            } else {
                list.first = static_cast<int>(v);
            }
            list.last = static_cast<int>(v);
        }
        progress.advance(v + 1);
    }
    progress.endPhase();
    return target;
}

// The corners of a welded face without the repeats of a neighbour; empty when what is left
// is no face.
std::vector<int> weldedFace(std::span<const int> corners) {
    std::vector<int> kept;
    for (std::size_t k = 0; k < corners.size(); ++k) {
        // Comparing with the next corner, around the end as well, keeps one of each run: both 5,
        // 5, 7, 8 and 5, 7, 8, 5 become 5, 7, 8.
        if (corners[k] != corners[(k + 1) % corners.size()]) {
            kept.push_back(corners[k]);
        }
    }
    std::vector<int> sorted = kept;
    // Sorting a copy brings equal vertices together without disturbing the corner order in `kept`;
    // 1, 2, 3, 2 has no repeated neighbour but is rejected here.
    std::sort(sorted.begin(), sorted.end());
    if (kept.size() < 3 || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        kept.clear();
    }
    return kept;
}

}  // namespace

WeldResult weldVertices(RepairPolygons& polygons, double tolerance, Progress& progress) {
    WeldResult result;
    const std::vector<int> target = weldTargets(polygons, tolerance, progress);
    progress.beginPhase(0.7, 1.0, 1);
    RepairPolygons welded;
    welded.corners.reserve(polygons.corners.size());
    std::vector<std::uint8_t> keepFace(polygons.faceCount(), 1);
    std::vector<int> corners;
    for (std::size_t f = 0; f < polygons.faceCount(); ++f) {
        corners.assign(polygons.face(f).begin(), polygons.face(f).end());
        bool changed = false;
        for (int& c : corners) {
            changed = changed || target[static_cast<std::size_t>(c)] != c;
            c = target[static_cast<std::size_t>(c)];
        }
        // A face the weld did not touch passes as it is, even if it was degenerate before.
        if (changed) {
            corners = weldedFace(corners);
            if (corners.empty()) {
                keepFace[f] = 0;
                ++result.droppedFaces;
            }
        }
        // A dropped face is added too, with no corners, so that face f of `welded` still matches
        // keepFace[f].
        welded.addFace(corners);
    }
    // The merged vertices go, and so do those that only the dropped faces used.
    std::vector<std::uint8_t> usedBefore(polygons.vertexCount(), 0);
    std::vector<std::uint8_t> usedAfter(polygons.vertexCount(), 0);
    // This has to read the old corners before they are replaced below. Comparing both marks tells
    // a vertex that lost its last face from one that never had any; the latter stays unless it was
    // merged.
    for (const int c : polygons.corners) {
        usedBefore[static_cast<std::size_t>(c)] = 1;
    }
    RepairPolygons kept;
    kept.corners.reserve(welded.corners.size());
    for (std::size_t f = 0; f < welded.faceCount(); ++f) {
        if (keepFace[f] != 0) {
            kept.addFace(welded.face(f));
            for (const int c : welded.face(f)) {
                usedAfter[static_cast<std::size_t>(c)] = 1;
            }
        }
    }
    polygons.starts = std::move(kept.starts);
    polygons.corners = std::move(kept.corners);
    std::vector<std::uint8_t> keepVertex(polygons.vertexCount(), 1);
    bool dropsAny = false;
    for (std::size_t v = 0; v < target.size(); ++v) {
        const bool merged = target[v] != static_cast<int>(v);
        result.mergedVertices += merged ? 1 : 0;
        if (merged || (usedBefore[v] != 0 && usedAfter[v] == 0)) {
            keepVertex[v] = 0;
            dropsAny = true;
        }
    }
    if (dropsAny) {
        dropVertices(polygons, keepVertex);
    }
    progress.endPhase();
    return result;
}

std::size_t removeUnreferencedVertices(RepairPolygons& polygons) {
    std::vector<std::uint8_t> used(polygons.vertexCount(), 0);
    for (const int c : polygons.corners) {
        used[static_cast<std::size_t>(c)] = 1;
    }
    const auto unused = static_cast<std::size_t>(std::count(used.begin(), used.end(), 0));
    // The marks serve directly as the keep flags: 1 for a vertex some face uses, 0 for one to
    // drop.
    if (unused > 0) {
        dropVertices(polygons, used);
    }
    return unused;
}

bool isDegenerateFace(const RepairPolygons& polygons, std::size_t f) {
    const std::span<const int> c = polygons.face(f);
    if (c.size() < 3) {
        return true;
    }
    std::vector<int> sorted(c.begin(), c.end());
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        return true;
    }
    const auto at = [&](std::size_t k) { return polygons.positions[static_cast<std::size_t>(c[k])]; };
    const Vector3 origin = at(0);
    Vector3 area;
    double longest = 0.0;
    // The fan is measured from corner 0, not from the coordinate origin, so a small face far out
    // does not lose its area to rounding.
    for (std::size_t k = 0; k < c.size(); ++k) {
        const Vector3 a = at(k) - origin;
        const Vector3 b = at((k + 1) % c.size()) - origin;
        area = area + a.cross(b);
        longest = std::max(longest, squaredDistance(at(k), at((k + 1) % c.size())));
    }
    // Both sides grow with the square of the size, so the verdict does not depend on the scale. A
    // triangle with longest side 1 and height 1e-13 has an area vector of length 1e-13 and is
    // degenerate. With <=, a face whose corners all coincide counts too, as both sides are 0.
    return std::sqrt(area.dot(area)) <= 1e-12 * longest;
}

std::size_t removeDegenerateFaces(RepairPolygons& polygons, Progress& progress) {
    const std::size_t faces = polygons.faceCount();
    std::vector<std::uint8_t> keep(faces, 1);
    std::size_t dropped = 0;
    progress.beginPhase(0.0, 1.0, faces);
    for (std::size_t f = 0; f < faces; ++f) {
        if (isDegenerateFace(polygons, f)) {
            keep[f] = 0;
            ++dropped;
        }
        progress.advance(f + 1);
    }
    progress.endPhase();
    if (dropped > 0) {
        dropFaces(polygons, keep);
    }
    return dropped;
}

std::size_t removeSmallComponents(RepairPolygons& polygons, std::size_t minFaces, Progress& progress) {
    const std::size_t faces = polygons.faceCount();
    progress.beginPhase(0.0, 1.0, 2);
    const EdgeUses edges(polygons);
    UnionFind pieces(faces);
    for (std::size_t e = 0; e < edges.edgeCount(); ++e) {
        const std::size_t first = edges.edgeStart(e);
        // Joining every use to the first is enough: for an edge of faces 2, 5 and 7 it joins 2
        // with 5 and 2 with 7. Faces that meet only at a vertex stay in separate pieces.
        for (std::size_t u = first + 1; u < first + edges.useCount(e); ++u) {
            pieces.join(edges.uses()[first].face, edges.uses()[u].face);
        }
    }
    progress.advance(1);
    std::vector<std::size_t> size(faces, 0);
    for (std::size_t f = 0; f < faces; ++f) {
        // The counts gather at each piece's root and are final only after the whole loop, so the
        // faces are judged in a second one.
        ++size[pieces.find(static_cast<std::uint32_t>(f))];
    }
    std::vector<std::uint8_t> keep(faces, 1);
    std::size_t dropped = 0;
    for (std::size_t f = 0; f < faces; ++f) {
        // A `minFaces` of 0 or 1 drops nothing, since a piece has at least one face.
        if (size[pieces.find(static_cast<std::uint32_t>(f))] < minFaces) {
            keep[f] = 0;
            ++dropped;
        }
    }
    progress.endPhase();
    if (dropped > 0) {
        dropFaces(polygons, keep);
    }
    return dropped;
}

}  // namespace tessary
