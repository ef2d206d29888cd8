#pragma once
// Tessellation on the mesh, with the records, their order and the cuts of
// tessellation.h: every face of more than three sides is cut into triangles (0,1,2),
// (2,3,4), ... by new edges between its corners, faces newest first, sweep after sweep until
// one cuts nothing. Faces of fewer than three sides, and faces whose first corner has no
// predecessor (broken input), are left alone. The caller compacts and recomputes the
// derived geometry afterwards.
//
// Each sweep counts its faces on `progress`; a cancel throws OperationCancelled at the next
// face, leaving a mesh that is whole but partly cut.

#include "mesh/mesh.h"
#include "mesh/progress.h"

namespace tessary {

// Cuts every face of the mesh; returns the number of cuts.
int tessellateMesh(Mesh& mesh, Progress& progress = noProgress());
// Cuts triangles off `face` until it is a triangle (or cannot be cut); returns the cuts.
int tessellateFace(Mesh& mesh, FaceId face);
// Cuts the triangle (a, b, c) off the front of `face`, where a -> b is its first half-edge.
// Returns false, changing nothing, when the half-edge ending at a is not found.
bool cutTriangle(Mesh& mesh, FaceId face);

}  // namespace tessary
