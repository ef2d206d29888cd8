#pragma once
// What the user picked on the surface, and what the view marks: the last pick, the two ends
// of a distance being measured, and whether boundaries and problems are shown. No OpenGL.

#include <optional>

#include "mesh/mesh.h"

namespace tessary {

struct SurfacePick {
    FaceId face;
    VertexId vertex;  // the face's corner nearest to the point
    Vector3 point;    // on the face
};

// The face hit by the pixel's ray (through `rayNear` and `rayFar`, its points on the near
// and far planes) at the hit nearest to `surfacePoint`, the point the depth buffer holds
// under the pixel; so the face picked is the one drawn there, not one hidden behind it. Each
// face is cut into the fan of its first corner. None when the ray meets no face. Cost: one
// pass over the faces.
std::optional<SurfacePick> pickSurface(const Mesh& mesh, const Vector3& rayNear, const Vector3& rayFar,
                                       const Vector3& surfacePoint);

struct InspectionState {
    // The last pick, marked until the next pick or Escape.
    std::optional<SurfacePick> pick;
    // Measure Distance: on until Escape; the first end, then the second.
    bool measuring = false;
    std::optional<SurfacePick> measureFrom;
    std::optional<SurfacePick> measureTo;
    bool showBoundaries = false;
    bool showProblems = false;

    // The picks and the measurement go (Escape, or the mesh changed); the display toggles stay.
    void clearPicks() {
        pick.reset();
        measuring = false;
        measureFrom.reset();
        measureTo.reset();
    }
};

}  // namespace tessary
