#pragma once
// Tessellation: every face of more than three sides is cut into triangles by new edges
// between its existing corners. No vertex is created or moved and no geometric test is
// made (a concave polygon may be cut outside itself).
//
// Corners numbered 0 .. n-1 from the origin of the face's first half-edge: the cuts give
// (0,1,2), (2,3,4), (4,5,6), ... wrapping around, and the last three corners stay in the
// original face. A quad is cut along 0-2; n sides give n-2 triangles and n-3 new edges.
//
// Faces with fewer than three sides are left alone. On a mesh built from broken input the
// turn around a corner may find no predecessor; that face is left uncut too. The boundary
// is never touched. The caller recomputes the derived geometry afterwards.
//
// Cost: linear in the number of corners times the valence of the corners.

#include "mesh/mesh.h"

namespace tessary {

// Cuts every face of the mesh; returns the number of cuts.
int tessellateMesh(Mesh& mesh, Progress& progress = noProgress());
// Cuts triangles off `face` until it is a triangle (or cannot be cut); returns the cuts.
int tessellateFace(Mesh& mesh, Face& face, Progress& progress = noProgress());
// Cuts the triangle (a, b, c) off the front of `face`, where a -> b is its first half-edge.
// Returns false, changing nothing, when the half-edge ending at a is not found.
bool cutTriangle(Mesh& mesh, Face& face);

}  // namespace tessary
