#pragma once
// Turns indexed polygons (vertex coordinates and per-face corner lists) into the half-edge
// mesh: creates every record, pairs twins, closes every hole with boundary half-edges on the
// mesh's `outside` face, links those into boundary loops, and classifies the result.
//
// The record creation order, and so the list order, is part of the result: vertices in
// input order, then per face its record and its half-edges in corner order, then the
// boundary half-edges in the order the twin search visits faces and corners.
//
// Broken input (non-manifold edges or vertices, inconsistent orientation, faces of fewer
// than three corners, a vertex named twice in a face) still builds, but is reported with
// MeshFlags::BadBoundary; such a mesh may have boundary half-edges without `next`.
//
// Cost: linear in the number of corners (twins are found through an index of oriented
// edges that keeps the visiting order of a plain search over later faces).

#include "mesh/mesh.h"
#include "mesh/mesh_flags.h"
#include "mesh/twin_pairing.h"
#include "mesh/off_format.h"

namespace tessary {

// coords holds vertexCount records of offStride(format) floats (x, y, z first).
// Returns false, leaving the mesh untouched, when a count is negative, a face has fewer than
// one corner, or an index lies outside 0 .. vertexCount-1. A cancel through `progress`
// (OperationCancelled) leaves the mesh empty.
bool buildMeshFromPolygons(int vertexCount, const float* coords, int faceCount, const int* counts,
                           const int* const* indices, OffFormat format, Mesh& mesh, MeshFlags& flags,
                           TwinSearch search = TwinSearch::Automatic, Progress& progress = noProgress());

}  // namespace tessary
