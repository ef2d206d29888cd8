#pragma once
// The other mesh file formats of the mesh (OFF and NOFF are in off_writer.h).
// The mesh must be compacted: vertices are numbered and faces written newest first. Records
// are formatted on all cores in blocks and written in order; the whole file or the old one
// is kept, and a cancel (OperationCancelled from `progress`) leaves the old file and no
// temporary one.

#include <string>

#include "mesh/mesh.h"
#include "mesh/progress.h"

namespace tessary {

// STL of a triangle mesh: the first three corners of each face from its first half-edge.
bool writeStlBinary(const std::string& path, const Mesh& mesh, std::string* error = nullptr,
                    Progress& progress = noProgress());
bool writeStlAscii(const std::string& path, const Mesh& mesh, const std::string& solidName,
                   std::string* error = nullptr, Progress& progress = noProgress());

// ASCII PLY with positions and polygon faces of any size.
// Whether PLY and OBJ write the mesh's colours (when it has any) or only its shape.
enum class ColorOutput { Written, Left };

bool writePly(const std::string& path, const Mesh& mesh, std::string* error = nullptr,
              Progress& progress = noProgress(), ColorOutput colors = ColorOutput::Written);

// OBJ: "v x y z" per vertex, then "f" lines numbered from 1.
bool writeObj(const std::string& path, const Mesh& mesh, std::string* error = nullptr,
              Progress& progress = noProgress(), ColorOutput colors = ColorOutput::Written);

// Binary point/normal cloud: vertex count, bounds, then position and normal per vertex.
bool writePointCloud(const std::string& path, const Mesh& mesh, std::string* error = nullptr,
                     Progress& progress = noProgress());

}  // namespace tessary
