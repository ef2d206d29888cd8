#pragma once
// The picture drawn while the camera moves: the model's arrays simplified by vertex
// clustering. The bounding box is cut into a grid of cells, every vertex goes to its cell's
// mean position, and a triangle survives when its three vertices land in three cells, once
// per cell triple. Linear in the vertices, so a picture of millions of faces is simplified in
// well under a second, off the GUI thread; it is only seen in motion, so its coarseness
// (holes where thin parts collapse, shifted silhouettes) is the price of a fluent drag.

#include <atomic>
#include <cstdint>
#include <memory>

#include "scene/model_arrays.h"

namespace tessary {

// About how many faces the stand-in of a picture has at most. A picture of no more faces
// than this needs none.
inline constexpr std::uint64_t kDefaultStandInFaces = 100000;

// A triangle picture of at most about `faceBudget` faces drawn with the same passes as
// `full` (its normals flat or smooth as full's are: `flat` says which), or null when `full`
// has no more faces than that or `stop` was set before the end.
std::shared_ptr<const MeshArrays> buildStandIn(const MeshArrays& full, bool flat, std::uint64_t faceBudget,
                                               const std::atomic<bool>& stop);

}  // namespace tessary
