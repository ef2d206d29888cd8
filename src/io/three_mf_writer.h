#pragma once
// The mesh as a 3MF package: one mesh object in millimetres, built once. 3MF holds triangles
// only, so a polygon is written as the fan of triangles from its first corner. Coordinates are
// written as the shortest text that reads back as the same float.
//
// The package is written here rather than by the 3MF library, whose ZIP64 archives other
// readers (the scene importer among them) cannot open: plain ZIP, deflated, fixed timestamps,
// so the same mesh always makes the same bytes. It goes through OutputFile: the whole file or
// the old one is kept, and a cancel leaves the old file.

#include <string>

#include "io/mesh_writers.h"
#include "mesh/mesh.h"
#include "mesh/progress.h"

namespace tessary {

// The mesh must be compacted. `objectName` names the object inside the package. Colours go
// in a colour group: the vertex colours where the mesh has them, otherwise the face colours.
bool writeThreeMf(const std::string& path, const Mesh& mesh, const std::string& objectName,
                  std::string* error = nullptr, Progress& progress = noProgress(),
                  ColorOutput colors = ColorOutput::Written);

}  // namespace tessary
