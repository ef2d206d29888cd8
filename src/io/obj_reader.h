#pragma once
// Wavefront OBJ geometry: `v` lines (a colour after the position is dropped) and `f` lines,
// whose corners are written i, i/t, i//n or i/t/n, with negative indices counted back from
// the last vertex so far. Polygons are kept as they are, never split into triangles.
// A line ending in '\' goes on in the next one. '#' starts a comment. Texture coordinates,
// normals, groups, objects, materials, smoothing groups, lines, points and unknown
// statements are skipped.
//
// Refused with the line and the reason: a position that is not three finite numbers, an
// index of 0 or outside the vertices, a face with no corners, a file with no vertices.

#include <cstddef>

#include "io/indexed_polygons.h"
#include "io/mesh_file_read.h"

namespace tessary {

bool readObjData(const char* data, std::size_t size, IndexedPolygons& out, MeshReadError* error = nullptr);
// The same, reporting to `progress` (parsing takes kParseShare of the bar).
bool readObjPolygons(const char* data, std::size_t size, IndexedPolygons& out, MeshReadError* error,
                     Progress& progress);

}  // namespace tessary
