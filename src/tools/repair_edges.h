#pragma once
// Which faces use each edge of the repair polygons: every side of every face (corner k to
// corner k + 1) is one use, and the uses of one undirected edge sit together, ordered by
// face and corner, so that every step that walks them is the same on every machine.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "tools/repair_polygons.h"

namespace tessary {

struct EdgeUse {
    int low = 0;   // the edge's smaller vertex number
    int high = 0;  // and its larger
    std::uint32_t face = 0;
    std::uint32_t corner = 0;  // the side from this corner of the face to the next
};

class EdgeUses {
public:
    // A side whose two corners are the same vertex is no edge and is left out.
    explicit EdgeUses(const RepairPolygons& polygons);

    std::size_t edgeCount() const { return edgeStart_.size() - 1; }
    // Edge e's uses are uses()[edgeStart(e) .. edgeStart(e + 1)).
    std::size_t edgeStart(std::size_t e) const { return edgeStart_[e]; }
    std::size_t useCount(std::size_t e) const { return edgeStart_[e + 1] - edgeStart_[e]; }
    const std::vector<EdgeUse>& uses() const { return uses_; }
    // The edge of each use's side, by the side's global corner number (starts[f] + corner),
    // or kNoEdge for a side between two equal corners.
    static constexpr std::uint32_t kNoEdge = 0xffffffffU;
    std::uint32_t edgeOfSide(std::size_t globalCorner) const { return edgeOfSide_[globalCorner]; }

    // Two uses by two different faces: the edges that a walk from face to face may cross.
    bool isManifold(std::size_t e) const;

private:
    std::vector<EdgeUse> uses_;
    std::vector<std::size_t> edgeStart_{0};
    std::vector<std::uint32_t> edgeOfSide_;
};

// The vertex at the start and the end of a side of face f.
inline int sideStart(const RepairPolygons& p, std::size_t f, std::size_t corner) {
    return p.face(f)[corner];
}
inline int sideEnd(const RepairPolygons& p, std::size_t f, std::size_t corner) {
    const auto c = p.face(f);
    return c[(corner + 1) % c.size()];
}

// Sets joined by union; the smaller root wins, so the roots do not depend on the order of
// the joins.
struct UnionFind {
    explicit UnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0U); }
    std::uint32_t find(std::uint32_t x) {
        while (parent[x] != x) {
            parent[x] = parent[parent[x]];
            x = parent[x];
        }
        return x;
    }
    void join(std::uint32_t a, std::uint32_t b) {
        a = find(a);
        b = find(b);
        if (a != b) {
            parent[std::max(a, b)] = std::min(a, b);
        }
    }
    std::vector<std::uint32_t> parent;
};

}  // namespace tessary
