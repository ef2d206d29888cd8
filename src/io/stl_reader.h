#pragma once
// STL files, binary and ASCII, as other tools write them.
//
// The two forms are told apart by size: a file of exactly 84 + 50 x (the facet count at
// byte 80) bytes is binary, even when its 80-byte header starts with "solid" (many writers do
// that); otherwise a file whose first word is "solid" is ASCII. ASCII files may hold several
// solids; keywords are read in any letter case. Facet normals are not used.
//
// STL keeps no shared vertices: corners are welded (see CornerWelder) so that the mesh is
// connected. A facet whose corners weld together is kept, and the mesh opens irregular.
//
// Refused, with the line (ASCII) or the byte offset (binary) and the reason: a binary file
// cut short, a coordinate that is not a finite float, a facet of other than three corners,
// a file with no facets.

#include <cstddef>
#include <cstdint>

#include "io/indexed_polygons.h"
#include "io/mesh_file_read.h"

namespace tessary {

// True when the bytes are laid out as a binary STL file (size against facet count).
bool looksLikeBinaryStl(const char* data, std::size_t size);
// The same from the first `startSize` bytes of a file of `fileSize` bytes.
bool looksLikeBinaryStl(const char* start, std::size_t startSize, std::uint64_t fileSize);

// True, with the reason readStlData would give, when a file of `fileSize` bytes that begins
// with these bytes cannot be an STL file: neither "solid" after the white space nor a binary
// header that the size can hold.
bool stlStartRefused(const char* start, std::size_t startSize, std::uint64_t fileSize, MeshReadError* error);

bool readStlData(const char* data, std::size_t size, IndexedPolygons& out, MeshReadError* error = nullptr);
// The same, reporting to `progress` (parsing takes kParseShare of the bar).
bool readStlPolygons(const char* data, std::size_t size, IndexedPolygons& out, MeshReadError* error,
                     Progress& progress);

}  // namespace tessary
