#pragma once
// Smooth: uniform Laplacian and Taubin smoothing of the vertex positions.

#include <vector>

#include "mesh/progress.h"
#include "mesh/vector3.h"
#include "tools/repair_polygons.h"

namespace tessary {

enum class SmoothingMethod {
    // Each iteration moves every vertex half way to the average of its neighbours
    // (lambda 0.5); the surface shrinks as it smooths.
    Laplacian,
    // Each iteration is a lambda step (0.5) and then a mu step (-0.53) that pushes the
    // vertices back out, so the volume stays about the same.
    Taubin,
};

inline constexpr double kSmoothingLambda = 0.5;
inline constexpr double kTaubinMu = -0.53;

// The new positions after `iterations` iterations, every vertex from the positions of the
// step before (so the order of the vertices does not matter). Neighbours are the vertices
// joined by an edge, all weighted alike. A vertex on the boundary (an edge of one face) or
// on an edge of three and more faces stays where it is, and so does one without neighbours.
// Time: iterations × edges; counts one unit per iteration.
std::vector<Vector3> smoothedPositions(const RepairPolygons& polygons, SmoothingMethod method, int iterations,
                                       Progress& progress);

}  // namespace tessary
