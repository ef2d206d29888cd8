#pragma once
// Draws what the view marks over the model: boundary edges, the problems (non-manifold and
// misoriented edges, non-manifold vertices), the last pick and the distance being measured.
// Needs a current GL context with the camera's matrices loaded; leaves the GL state as it
// found it.

#include "mesh/mesh.h"
#include "scene/surface_pick.h"
#include "tools/mesh_stats.h"

namespace tessary {

// Each mark's colour, distinct from the default materials and from one another.
inline constexpr float kBoundaryColor[3] = {1.0f, 0.5f, 0.0f};  // orange
inline constexpr float kProblemColor[3] = {1.0f, 0.0f, 1.0f};   // magenta
inline constexpr float kPickColor[3] = {0.0f, 1.0f, 1.0f};      // cyan
inline constexpr float kMeasureColor[3] = {1.0f, 1.0f, 0.0f};   // yellow

// Edge marks lie on the surface and are hidden behind it like the wireframe; the pick and the
// measure line are drawn over everything. `problems` may be null when neither display
// toggle is on. Line widths and mark sizes are scaled by the view's `pixelRatio`.
void drawInspection(const Mesh& mesh, const InspectionState& state, const MeshProblems* problems,
                    float pixelRatio = 1.0f);

}  // namespace tessary
