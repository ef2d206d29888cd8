#pragma once
// Builds the mesh from indexed polygons: vertices in input order, then faces with their
// half-edges in corner order, then the boundary half-edges in the order the twin search
// meets them.
//
// `coords` holds `stride` floats per vertex (at least 3), the position in the first three:
// readers hand over their rows as they parsed them, with whatever follows the position.

#include "mesh/mesh.h"
#include "mesh/mesh_flags.h"
#include "mesh/progress.h"
#include "mesh/twin_pairing.h"

namespace tessary {

bool buildMeshFromPolygons(int vertexCount, const float* coords, int faceCount, const int* counts,
                           const int* const* indices, int stride, Mesh& mesh, MeshFlags& flags,
                           TwinSearch search = TwinSearch::Automatic);

// The same, counting its phases on 0..1 of `progress` (callers place them with a
// Progress::Scope); a cancel throws OperationCancelled with `mesh` half built, so build
// into a mesh of its own.
bool buildMeshFromPolygons(int vertexCount, const float* coords, int faceCount, const int* counts,
                           const int* const* indices, int stride, Mesh& mesh, MeshFlags& flags, Progress& progress,
                           TwinSearch search = TwinSearch::Automatic);

}  // namespace tessary
