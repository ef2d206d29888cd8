/*
 * Simplifies a picture's arrays to a face budget by merging the vertices that fall in one cell of
 * a grid over the bounding box. buildStandIn tries up to four cell sizes, each with a run of
 * cluster, which numbers the occupied cells and keeps the triangles that still span three of them.
 * The last result within the budget goes to picture, which writes it out as plain arrays. Cell
 * numbers tie the steps together: they index the mean positions, the summed normals and colours,
 * and the corners of the clustered triangles. A raised stop flag ends the work with null.
 */
#include "scene/model_stand_in.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "mesh/parallel_for.h"

namespace tessary {

namespace {

using Triangle = std::array<std::uint32_t, 3>;

// Marks an empty slot of the table. Cells are numbered from 0, so the number of cells has to stay
// below this value.
constexpr std::uint32_t kNoCell = 0xFFFFFFFFu;
// A triangle of the budget's size covers about two cells of a surface's grid.
constexpr double kFacesPerCellSquared = 2.0;

// Cells by their grid key, in an open-addressed table that grows as cells are met.
class CellTable {
public:
    // Numbers a new key with the next free number, so the cells run 0, 1, 2 and so on without gaps
    // and can index arrays of count() entries.
    std::uint32_t cellOf(std::uint64_t key) {
        // Growing before the search keeps at least half the slots empty, without which the probing
        // loop might never meet an empty one and end. The first call allocates the table here too.
        if ((count_ + 1) * 2 > slots_.size()) {
            grow();
        }
        std::size_t i = slotOf(key);
        while (slots_[i].cell != kNoCell) {
            if (slots_[i].key == key) {
                return slots_[i].cell;
            }
            i = (i + 1) & (slots_.size() - 1);
        }
        slots_[i] = {key, count_};
        return count_++;
    }
    std::uint32_t count() const { return count_; }

private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t cell = kNoCell;
    };
    // The multiplication spreads the keys of neighbouring cells over the table, and the shift
    // drops the low bits of the product, which are mixed least. The mask works as a remainder only
    // while the table's size is a power of two.
    std::size_t slotOf(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & (slots_.size() - 1);
    }
    // Starts at 65536 slots and doubles from there, which keeps the size a power of two. A slot
    // depends on the table's size, so every cell is placed anew; the old keys are all different,
    // so only empty slots are looked for.
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(std::size_t{1} << 16, old.size() * 2), Slot{});
        for (const Slot& s : old) {
            if (s.cell != kNoCell) {
                std::size_t i = slotOf(s.key);
                while (slots_[i].cell != kNoCell) {
                    i = (i + 1) & (slots_.size() - 1);
                }
                slots_[i] = s;
            }
        }
    }
    std::vector<Slot> slots_;
    std::uint32_t count_ = 0;
};

struct Clusters {
    std::vector<std::uint32_t> cellOfVertex;
    std::vector<Vector3> positions;  // each cell's mean vertex
    // Corners are cell numbers, the lowest first with the turn kept; sorted and without repeats
    // once cluster succeeds.
    std::vector<Triangle> triangles;
};

Vector3 vertexAt(const DrawArray<float>& xyz, std::size_t c) {
    return {xyz[3 * c], xyz[3 * c + 1], xyz[3 * c + 2]};
}

// Calls visit(a, b, c) for the vertices of each triangle drawn, or of a fan over every face
// drawn as a polygon or a vertex per corner.
template <typename Visit>
void forEachFanTriangle(const MeshArrays& full, Visit visit) {
    if (!full.triangles.empty()) {
        for (std::size_t t = 0; t + 2 < full.triangles.size(); t += 3) {
            visit(full.triangles[t], full.triangles[t + 1], full.triangles[t + 2]);
        }
        return;
    }
    const std::size_t faces = static_cast<std::size_t>(full.faceCount);
    const std::size_t perFace = full.kind == MeshKind::Triangles ? 3 : full.kind == MeshKind::Quads ? 4 : 0;
    for (std::size_t k = 0; k < faces; ++k) {
        // Without indices, corner numbers are vertex numbers. Face 2 of a quad picture has corners
        // 8 to 11 and gives (8, 9, 10) and (8, 10, 11); a polygon of fewer than three corners
        // gives nothing.
        const std::size_t first = perFace != 0 ? k * perFace : full.firstCorner[k];
        const std::size_t end = perFace != 0 ? first + perFace : full.firstCorner[k + 1];
        for (std::size_t c = first + 1; c + 1 < end; ++c) {
            visit(first, c, c + 1);
        }
    }
}

// False when stopped.
bool cluster(const MeshArrays& full, double cellSize, const std::atomic<bool>& stop, Clusters& out) {
    const std::size_t vertices = full.vertexCount();
    const Vector3 origin = full.boundsMin;
    const Vector3 extent = full.boundsMax - full.boundsMin;
    // The extra cell holds vertices on the far side of the box: a length of 10 with cells of 2 has
    // indices 0 to 5, so six cells. With five, index 5 would share its key with index 0 of the
    // next row.
    auto cellsAlong = [cellSize](double length) { return static_cast<std::uint64_t>(length / cellSize) + 1; };
    const std::uint64_t nx = cellsAlong(extent.x);
    const std::uint64_t ny = cellsAlong(extent.y);
    std::vector<std::uint64_t> keys(vertices);
    // Each thread writes only its own range of keys. The numbering below stays on one thread
    // because the table changes with each new cell, so the numbers follow the order of the
    // vertices however the work was split.
    parallelFor(vertices, [&](std::size_t begin, std::size_t end) {
        for (std::size_t c = begin; c < end; ++c) {
            const Vector3 d = vertexAt(full.positions, c) - origin;
            // Rounding to float can put a vertex slightly below the box's minimum, and converting
            // a negative number to unsigned is undefined, hence the clamp to 0.
            auto index = [cellSize](double v) { return static_cast<std::uint64_t>(std::max(0.0, v / cellSize)); };
            keys[c] = index(d.x) + nx * (index(d.y) + ny * index(d.z));
        }
    });
    CellTable table;
    out.cellOfVertex.resize(vertices);
    for (std::size_t c = 0; c < vertices; ++c) {
        out.cellOfVertex[c] = table.cellOf(keys[c]);
        // Polls the flag once every 1048576 vertices, starting with the first.
        if ((c & 0xFFFFF) == 0 && stop.load(std::memory_order_relaxed)) {
            return false;
        }
    }
    std::vector<Vector3> sums(table.count());
    std::vector<std::uint32_t> counts(table.count(), 0);
    for (std::size_t c = 0; c < vertices; ++c) {
        sums[out.cellOfVertex[c]] += vertexAt(full.positions, c);
        ++counts[out.cellOfVertex[c]];
    }
    out.positions.resize(table.count());
    for (std::size_t i = 0; i < sums.size(); ++i) {
        // A cell exists only because a vertex fell in it, so its count is at least 1.
        out.positions[i] = sums[i] * (1.0 / counts[i]);
    }
    out.triangles.clear();
    forEachFanTriangle(full, [&](std::size_t a, std::size_t b, std::size_t c) {
        const Triangle t{out.cellOfVertex[a], out.cellOfVertex[b], out.cellOfVertex[c]};
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) {
            return;
        }
        // The same cells in the same turn are one triangle, whichever vertex comes first.
        const int lowest = t[0] < t[1] ? (t[0] < t[2] ? 0 : 2) : (t[1] < t[2] ? 1 : 2);
        // Rotating keeps the turn: (7, 2, 5) and (5, 7, 2) both become (2, 5, 7), while (2, 7, 5),
        // which faces the other way, stays a triangle of its own.
        out.triangles.push_back({t[lowest], t[(lowest + 1) % 3], t[(lowest + 2) % 3]});
    });
    if (stop.load(std::memory_order_relaxed)) {
        return false;
    }
    std::sort(out.triangles.begin(), out.triangles.end());
    out.triangles.erase(std::unique(out.triangles.begin(), out.triangles.end()), out.triangles.end());
    return true;
}

void put(DrawArray<float>& out, const Vector3& v) {
    out.push_back(static_cast<float>(v.x));
    out.push_back(static_cast<float>(v.y));
    out.push_back(static_cast<float>(v.z));
}

// The stand-in's lines: each pair of cells that an edge of the full picture joins, once.
DrawArray<std::uint32_t> clusterEdges(const MeshArrays& full, const Clusters& clusters, std::uint32_t firstPoint) {
    std::vector<std::uint64_t> pairs;
    pairs.reserve(full.edges.size() / 4);
    for (std::size_t i = 0; i + 1 < full.edges.size(); i += 2) {
        std::uint32_t a = clusters.cellOfVertex[full.edges[i]];
        std::uint32_t b = clusters.cellOfVertex[full.edges[i + 1]];
        if (a != b) {
            // The smaller cell goes in the high half, so a line from 9 to 4 and one from 4 to 9
            // give the same number and merge below. A line within one cell is dropped.
            pairs.push_back(std::uint64_t{std::min(a, b)} << 32 | std::max(a, b));
        }
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    DrawArray<std::uint32_t> lines;
    lines.reserve(pairs.size() * 2);
    for (std::uint64_t p : pairs) {
        lines.push_back(firstPoint + static_cast<std::uint32_t>(p >> 32));
        lines.push_back(firstPoint + static_cast<std::uint32_t>(p & 0xFFFFFFFFu));
    }
    return lines;
}

// Writes three vertices of its own for each triangle, so the faces need no indices. Normals and
// colours are written for these corners only, not for the cell positions appended for the lines.
std::shared_ptr<MeshArrays> picture(const MeshArrays& full, const Clusters& clusters, bool flat) {
    auto out = std::make_shared<MeshArrays>();
    out->kind = MeshKind::Triangles;
    out->faceCount = clusters.triangles.size();
    out->hiddenSide = full.hiddenSide;
    out->boundsMin = full.boundsMin;
    out->boundsMax = full.boundsMax;
    const bool faces = !full.normals.empty();
    std::vector<Vector3> cellNormals;
    // Smooth normals are the sums over each cell's vertices, left at whatever length they reach.
    // Flat shading takes each clustered triangle's cross product instead, which isn't scaled to
    // unit length either.
    if (faces && !flat) {
        cellNormals.assign(clusters.positions.size(), Vector3());
        for (std::size_t c = 0; c < clusters.cellOfVertex.size(); ++c) {
            cellNormals[clusters.cellOfVertex[c]] += vertexAt(full.normals, c);
        }
    }
    // A cell takes the mean colour of the vertices it gathers, rounded, and the colours blend
    // across the triangles as vertex colours do.
    std::vector<Rgba> cellColors;
    if (faces && !full.colors.empty()) {
        // Four channel sums and, last, the number of vertices gathered.
        std::vector<std::array<std::uint64_t, 5>> sums(clusters.positions.size(), {0, 0, 0, 0, 0});
        for (std::size_t c = 0; c < clusters.cellOfVertex.size(); ++c) {
            auto& sum = sums[clusters.cellOfVertex[c]];
            for (std::size_t i = 0; i < 4; ++i) {
                sum[i] += full.colors[c * 4 + i];
            }
            ++sum[4];
        }
        cellColors.resize(sums.size());
        for (std::size_t i = 0; i < sums.size(); ++i) {
            const auto& sum = sums[i];
            auto mean = [&sum](std::size_t k) {
                // Adding half the count rounds to nearest: 10 and 13 sum to 23, and (23 + 1) / 2
                // gives 12.
                return sum[4] == 0 ? std::uint8_t{255} : static_cast<std::uint8_t>((sum[k] + sum[4] / 2) / sum[4]);
            };
            cellColors[i] = {mean(0), mean(1), mean(2), mean(3)};
        }
        out->colorSource = ColorSource::Vertices;
        out->colors.reserve(clusters.triangles.size() * 12);
    }
    out->positions.reserve(clusters.triangles.size() * 9);
    for (const Triangle& t : clusters.triangles) {
        const Vector3 faceNormal = (clusters.positions[t[1]] - clusters.positions[t[0]])
                                       .cross(clusters.positions[t[2]] - clusters.positions[t[0]]);
        for (std::uint32_t cell : t) {
            put(out->positions, clusters.positions[cell]);
            if (faces) {
                put(out->normals, flat ? faceNormal : cellNormals[cell]);
            }
            if (!cellColors.empty()) {
                const Rgba& c = cellColors[cell];
                out->colors.insert(out->colors.end(), {c.r, c.g, c.b, c.a});
            }
        }
    }
    // Lines join the cells' own positions, kept after the triangles' corners, which the
    // faces pass never reaches.
    if (!full.edges.empty()) {
        // Has to be read before the loop, which makes vertexCount() grow. After 10 triangles it is
        // 30, so cell 4 becomes vertex 34.
        const auto firstPoint = static_cast<std::uint32_t>(out->vertexCount());
        for (const Vector3& p : clusters.positions) {
            put(out->positions, p);
        }
        out->edges = clusterEdges(full, clusters, firstPoint);
    }
    if (!full.points.empty()) {
        for (const Vector3& p : clusters.positions) {
            put(out->points, p);
        }
    }
    return out;
}

}  // namespace

std::shared_ptr<const MeshArrays> buildStandIn(const MeshArrays& full, bool flat, std::uint64_t faceBudget,
                                               const std::atomic<bool>& stop) {
    if (full.faceCount <= faceBudget || full.positions.empty() || faceBudget == 0) {
        return nullptr;
    }
    const Vector3 extent = full.boundsMax - full.boundsMin;
    const double largest = std::max(extent.x, std::max(extent.y, extent.z));
    // Written as a negation so that a NaN size is turned away along with a zero one, which would
    // make the cell size 0.
    if (!(largest > 0.0)) {
        return nullptr;
    }
    // A closed surface fills about six faces of its box, an open one about one: start from
    // the coarser guess and refine while far below the budget, coarsen while above.
    double cells = std::sqrt(static_cast<double>(faceBudget) / (kFacesPerCellSquared * 6.0));
    Clusters clusters;
    Clusters best;
    bool found = false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!cluster(full, largest / std::max(1.0, cells), stop, clusters)) {
            return nullptr;
        }
        const auto count = static_cast<double>(clusters.triangles.size());
        if (count <= static_cast<double>(faceBudget)) {
            // A later result within the budget replaces an earlier one, as it comes from a finer
            // grid.
            best = std::move(clusters);
            found = true;
            if (count >= 0.5 * static_cast<double>(faceBudget)) {
                break;
            }
        } else if (found) {
            // Refining went past the budget, so the coarser result already held is used.
            break;
        }
        // Faces grow with the square of the cells along the box.
        cells *= std::sqrt(static_cast<double>(faceBudget) / std::max(1.0, count)) * 0.95;
        clusters = Clusters{};
    }
    // Null also when all four attempts stayed above the budget. This is the last look at the flag,
    // as picture doesn't poll it.
    if (!found || stop.load(std::memory_order_relaxed)) {
        return nullptr;
    }
    return picture(full, best, flat);
}

}  // namespace tessary
