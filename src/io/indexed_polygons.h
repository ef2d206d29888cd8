#pragma once
// The plain arrays every reader fills before the mesh is built: positions as three
// floats per vertex and faces as corner lists. Readers check every index against the vertex
// count before handing the arrays over.

#include <cstddef>
#include <vector>

#include "mesh/rgba.h"

namespace tessary {

struct IndexedPolygons {
    std::vector<float> coords;           // x y z per vertex
    std::vector<int> counts;             // corners per face
    std::vector<std::size_t> starts{0};  // face j's corners are indices[starts[j] .. starts[j + 1])
    std::vector<int> indices;
    std::vector<Rgba> vertexColors;  // one per vertex, or none
    std::vector<Rgba> faceColors;    // one per face, or none

    std::size_t vertexCount() const { return coords.size() / 3; }
    std::size_t faceCount() const { return counts.size(); }
    void addVertex(const float p[3]) { coords.insert(coords.end(), p, p + 3); }
    void endFace() {
        counts.push_back(static_cast<int>(indices.size() - starts.back()));
        starts.push_back(indices.size());
    }
};

}  // namespace tessary
