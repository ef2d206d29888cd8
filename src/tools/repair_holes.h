#pragma once
// Fill Holes: boundary loops closed with new faces.

#include <cstddef>
#include <span>
#include <vector>

#include "mesh/progress.h"
#include "tools/repair_polygons.h"

namespace tessary {

enum class HoleFill {
    // One polygon of the whole loop: a quad or polygon mesh keeps its faces as they are
    // and gains one face per hole.
    Polygon,
    // Triangles by ear clipping, so that a triangle mesh stays one and the triangle
    // commands (Loop, Butterfly, Decimate, STL export) still apply.
    Triangles,
};

struct FillHolesResult {
    std::size_t filledHoles = 0;
    std::size_t addedFaces = 0;
    // Loops longer than the limit, or that pass a vertex where two holes touch (which loop
    // goes on there is not known), stay open.
    std::size_t leftOpen = 0;
};

// The boundary loops: the sides no other face shares, each walked against its face, so that
// a face made of a loop runs every side the other way from its neighbour. Loops in the order
// of their first side's face.
std::vector<std::vector<int>> boundaryLoops(const RepairPolygons& polygons, std::size_t* ambiguous = nullptr);

// Cuts the loop (vertex numbers, in order) into triangles, appended to `triangles` three
// numbers each, running the same way as the loop. Each clip takes the ear (a corner that
// turns the loop's way and holds no other loop vertex, seen along the loop's normal) whose
// triangle is the roundest; a loop with no such ear, folded or flat, is clipped at its
// first corner. Time: cube of the loop's length; a check point of `progress` per clip.
void clipEars(const RepairPolygons& polygons, std::span<const int> loop, std::vector<int>& triangles,
              const Progress& progress = noProgress());

// Closes every boundary loop of three to `maxEdges` sides, new faces after the others.
FillHolesResult fillHoles(RepairPolygons& polygons, std::size_t maxEdges, HoleFill fill, Progress& progress);

}  // namespace tessary
