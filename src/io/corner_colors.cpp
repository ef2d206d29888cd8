/*
 * Reduces per-corner colours to one per face, or to one per vertex as soon as some face turns out
 * to have corners of different colours.
 */
#include "io/corner_colors.h"

#include <algorithm>

namespace tessary {

void keepCornerColors(IndexedPolygons& out, const std::vector<Rgba>& cornerColors) {
    out.faceColors.clear();
    out.vertexColors.clear();
    bool oneColorPerFace = true;
    for (std::size_t f = 0; f < out.faceCount() && oneColorPerFace; ++f) {
        const auto first = cornerColors.begin() + static_cast<std::ptrdiff_t>(out.starts[f]);
        const auto end = cornerColors.begin() + static_cast<std::ptrdiff_t>(out.starts[f + 1]);
        // For a face without corners the range is empty, so *first is not read and the face counts
        // as uniform.
        oneColorPerFace = std::all_of(first, end, [&](const Rgba& c) { return c == *first; });
    }
    if (oneColorPerFace) {
        out.faceColors.reserve(out.faceCount());
        for (std::size_t f = 0; f < out.faceCount(); ++f) {
            // A face without corners still gets a default entry, which keeps faceColors parallel
            // to the faces.
            out.faceColors.push_back(out.starts[f] < out.starts[f + 1] ? cornerColors[out.starts[f]] : Rgba());
        }
        return;
    }
    out.vertexColors.assign(out.vertexCount(), Rgba());
    std::vector<bool> seen(out.vertexCount(), false);
    for (std::size_t i = 0; i < cornerColors.size(); ++i) {
        const auto v = static_cast<std::size_t>(out.indices[i]);
        // Seen is tracked apart from the colours, since a first corner may itself have the default
        // colour.
        if (!seen[v]) {
            seen[v] = true;
            out.vertexColors[v] = cornerColors[i];
        }
    }
}

}  // namespace tessary
