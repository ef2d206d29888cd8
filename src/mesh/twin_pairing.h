#pragma once
// What the mesh builder decides before it creates a record: the check of the input, the
// classification of the faces, the table of corners, and which corner pairs with which as
// twins. Everything here works on corner numbers (all faces' corners in input order), so
// the records are created in an order that follows from the input alone.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mesh/mesh_flags.h"
#include "mesh/progress.h"

namespace tessary {

// Twins are found through per-vertex buckets while every vertex has few half-edges, and
// through an index of oriented edges otherwise; both give the same mesh, and EdgeIndex asks
// for the second whatever the valences (tests compare the two).
enum class TwinSearch { Automatic, EdgeIndex };

// Corner number e runs over all faces' corners in input order; the oriented edge of corner e
// goes from its vertex to the next corner's vertex.
struct CornerTable {
    std::vector<std::int64_t> faceStart;  // first corner number of each face, plus the end
    std::vector<int> faceOf;              // face of each corner
};

// The input checked and read: false when a count is negative, a face has fewer than one
// corner, or an index lies outside 0 .. vertexCount-1.
struct BuildPlan {
    MeshFlags flags = MeshFlags::None;  // HasQuads / HasPolygons only
    bool irregular = false;             // a face of fewer than 3 corners, or naming a vertex twice
    CornerTable table;
};
// Both report on 0..1 of `progress` (callers place them with a Progress::Scope) and are
// check points between faces.
bool planBuild(int vertexCount, int faceCount, const int* counts, const int* const* indices, BuildPlan& plan,
               Progress& progress = noProgress());

// For each corner, the corner whose half-edge becomes its twin, or kBoundaryTwin when it
// gets a boundary half-edge; those are created in corner order.
inline constexpr std::int64_t kBoundaryTwin = -1;
struct CornerTwins {
    std::vector<std::int64_t> twin;
    bool open = false;           // some corner has kBoundaryTwin
    bool duplicateEdge = false;  // some oriented edge occurs twice
};
CornerTwins pairCornerTwins(const CornerTable& table, const int* const* indices, const int* counts, int faceCount,
                            std::size_t vertexCount, TwinSearch search, Progress& progress = noProgress());

}  // namespace tessary
