#pragma once
// PLY files: ascii, binary_little_endian and binary_big_endian.
//
// The vertex element gives x, y and z in any numeric type; its other properties are skipped
// by their size. The face element's `vertex_indices` (or `vertex_index`) list gives the
// corners, with any count and index types. Other elements are skipped. A file without faces
// is a point cloud and opens with its vertices only.
//
// Every element count is checked against the bytes left before anything is allocated.
// Refused with the line (ascii, header) or the byte offset (binary) and the reason: a header
// that is not PLY, a missing x, y or z, a value that is not a finite float, an index outside
// the vertices, a file cut short.

#include <cstddef>
#include <cstdint>

#include "io/indexed_polygons.h"
#include "io/mesh_file_read.h"

namespace tessary {

// True, with the reason readPlyData would give, when a file of `fileSize` bytes of which these
// are the first (at least six) cannot be PLY: its first line is not "ply".
bool plyStartRefused(const char* start, std::size_t startSize, std::uint64_t fileSize, MeshReadError* error);

bool readPlyData(const char* data, std::size_t size, IndexedPolygons& out, MeshReadError* error = nullptr);
// The same, reporting to `progress` (parsing takes kParseShare of the bar).
bool readPlyPolygons(const char* data, std::size_t size, IndexedPolygons& out, MeshReadError* error,
                     Progress& progress);

}  // namespace tessary
