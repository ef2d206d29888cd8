#pragma once
// The cleaning steps of Repair, on the repair polygons. Each keeps the order of the vertices
// and faces it leaves, so that the result is the same bytes on every machine. A step that
// drops faces also drops the vertices that only those faces used.

#include <cstddef>

#include "mesh/progress.h"
#include "tools/repair_polygons.h"

namespace tessary {

struct WeldResult {
    std::size_t mergedVertices = 0;
    std::size_t droppedFaces = 0;
};

// Merges each vertex into the first earlier vertex that is closer than `tolerance`
// (`tolerance` 0: at the same position), which keeps its position; vertices are taken in
// order and only vertices that stay are merged into, so no chain of small steps drags a
// vertex further than `tolerance`. A face whose corners changed loses a corner that now
// repeats its neighbour; one left with fewer than three corners, or with a vertex twice, is
// dropped. Expected time linear in the vertices (a hash grid of `tolerance`-sized cells).
WeldResult weldVertices(RepairPolygons& polygons, double tolerance, Progress& progress);

// Drops the vertices no face uses; returns how many.
std::size_t removeUnreferencedVertices(RepairPolygons& polygons);

// A face with fewer than three corners, a vertex twice, or no area: its area vector (the sum
// of its fan's cross products) is no longer than 1e-12 of its longest side squared, which
// is zero up to the rounding of the sum.
bool isDegenerateFace(const RepairPolygons& polygons, std::size_t f);
// Drops every degenerate face; returns how many.
std::size_t removeDegenerateFaces(RepairPolygons& polygons, Progress& progress);

// Drops every piece (faces joined through shared edges, whatever their number of faces per
// edge) of fewer than `minFaces` faces; returns how many faces went.
std::size_t removeSmallComponents(RepairPolygons& polygons, std::size_t minFaces, Progress& progress);

}  // namespace tessary
