/*
 * Gathers the sides of all faces, sorts them by their two vertices and cuts the result into runs,
 * one for each undirected edge. edgeStart_ holds where the runs begin, and edgeOfSide_ leads back
 * from a face's side to its edge.
 */
#include "tools/repair_edges.h"

#include <algorithm>
#include <tuple>

namespace tessary {

EdgeUses::EdgeUses(const RepairPolygons& polygons) {
    uses_.reserve(polygons.corners.size());
    for (std::size_t f = 0; f < polygons.faceCount(); ++f) {
        const std::size_t n = polygons.cornerCount(f);
        for (std::size_t k = 0; k < n; ++k) {
            const int a = sideStart(polygons, f, k);
            const int b = sideEnd(polygons, f, k);
            if (a != b) {
                uses_.push_back(
                    {std::min(a, b), std::max(a, b), static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(k)});
            }
        }
    }
    // Faces and corners are met in order, so a stable sort on the vertices keeps them so.
    std::stable_sort(uses_.begin(), uses_.end(), [](const EdgeUse& x, const EdgeUse& y) {
        return std::tie(x.low, x.high) < std::tie(y.low, y.high);
    });
    edgeOfSide_.assign(polygons.corners.size(), kNoEdge);
    for (std::size_t i = 0; i < uses_.size(); ++i) {
        // For uses of (0,1), (0,1), (0,2), edgeStart_ grows from {0} to {0, 2}. Its last entry is
        // the current run until the closing 3 is added after the loop.
        if (i > 0 && (uses_[i].low != uses_[i - 1].low || uses_[i].high != uses_[i - 1].high)) {
            edgeStart_.push_back(i);
        }
        edgeOfSide_[polygons.starts[uses_[i].face] + uses_[i].corner] =
            static_cast<std::uint32_t>(edgeStart_.size() - 1);
    }
    if (!uses_.empty()) {
        edgeStart_.push_back(uses_.size());
    }
}

bool EdgeUses::isManifold(std::size_t e) const {
    // A face that runs along one edge twice does not count as its own neighbour.
    return useCount(e) == 2 && uses_[edgeStart_[e]].face != uses_[edgeStart_[e] + 1].face;
}

}  // namespace tessary
