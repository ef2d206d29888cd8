#pragma once
// 3MF files, the packages 3-D printing programs exchange, read through the format's reference
// library (where the build has it: TESSARY_HAS_3MF).
//
// Every mesh object the build names becomes part of one mesh, in the order of the build,
// placed by the build item's transform and, for an object made of components, by each
// component's transform in turn. 3MF keeps each object's vertices apart, so corners at the same
// point are welded as for STL (CornerWelder) and objects that touch share their vertices.
// Colour groups give face or vertex colours as corner_colors.h says; a triangle of no colour
// of its own takes its object's, and one of neither reads as opaque white.

#include <cstddef>

#include "io/indexed_polygons.h"
#include "io/mesh_file_read.h"
#include "mesh/progress.h"

namespace tessary {

bool threeMfReadAvailable();

// False, with what failed, when the package cannot be read or its build holds no triangle.
bool readThreeMfPolygons(const char* data, std::size_t size, IndexedPolygons& out, MeshReadError* error,
                         Progress& progress);

// The same read in the calling process, without the child's limits (the fuzz target and the
// mutation run, which must see the library's own failures).
bool readThreeMfInThisProcess(const char* data, std::size_t size, IndexedPolygons& out, MeshReadError* error,
                              Progress& progress);

}  // namespace tessary
