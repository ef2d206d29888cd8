#pragma once
// Make Regular: the chain of repair steps after which the builder finds a consistently
// oriented manifold, so that subdivision and decimation apply.

#include <cstddef>
#include <span>

#include "mesh/progress.h"
#include "tools/repair_orient.h"
#include "tools/repair_polygons.h"

namespace tessary {

// Every edge of three or more faces keeps its first two faces (in face order); each face
// beyond them gets copies of the edge's two vertices of its own (new vertices at the end,
// at the same positions). Returns how many vertices were added.
std::size_t cutNonManifoldEdges(RepairPolygons& polygons);

// Gives the faces at each side of a conflict their own copies of the side's two vertices.
std::size_t cutSides(RepairPolygons& polygons, std::span<const OrientConflict> sides);

// A vertex whose faces form several fans (faces joined around it through the edges at it)
// keeps the fan of its first face; every other fan gets a copy of the vertex. Returns how
// many vertices were added.
std::size_t splitNonManifoldVertices(RepairPolygons& polygons);

struct MakeRegularResult {
    std::size_t weldedVertices = 0;
    std::size_t droppedFaces = 0;
    std::size_t droppedVertices = 0;
    std::size_t addedVertices = 0;
    std::size_t flippedFaces = 0;
};

// Weld at equal positions, drop degenerate faces and unused vertices, cut non-manifold
// edges, split non-manifold vertices, orient; a side that orienting could not make agree
// (a non-orientable piece) is cut too, and the vertices split again.
MakeRegularResult makeRegular(RepairPolygons& polygons, Progress& progress);

}  // namespace tessary
