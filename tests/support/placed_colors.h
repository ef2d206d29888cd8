#pragma once
// The colours of a mesh by where they are, so that files which number their records
// differently compare: a vertex colour by its position, a face colour by its sorted corners
// (positions as the float a file keeps), each list sorted by place.

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "mesh/mesh.h"

namespace tessary::test {

struct PlacedColors {
    using Point = std::array<float, 3>;
    std::vector<std::pair<Point, Rgba>> vertices;
    std::vector<std::pair<std::vector<Point>, Rgba>> faces;
};

inline PlacedColors placedColors(const Mesh& mesh) {
    PlacedColors c;
    const auto point = [&](VertexId v) {
        float p[3];
        mesh.position(v).toFloats(p);
        return PlacedColors::Point{p[0], p[1], p[2]};
    };
    for (int i = 0; i < mesh.vertexCount() && mesh.hasVertexColors(); ++i) {
        const VertexId v(static_cast<std::uint32_t>(i));
        c.vertices.emplace_back(point(v), mesh.color(v));
    }
    for (int i = 0; i < mesh.faceCount() && mesh.hasFaceColors(); ++i) {
        const FaceId f(static_cast<std::uint32_t>(i));
        std::vector<PlacedColors::Point> corners;
        for (HalfEdgeId h : mesh.faceLoop(f)) {
            corners.push_back(point(mesh.origin(h)));
        }
        std::sort(corners.begin(), corners.end());
        c.faces.emplace_back(std::move(corners), mesh.color(f));
    }
    const auto byPlace = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::sort(c.vertices.begin(), c.vertices.end(), byPlace);
    std::sort(c.faces.begin(), c.faces.end(), byPlace);
    return c;
}

}  // namespace tessary::test
