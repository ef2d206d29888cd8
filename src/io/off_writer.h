#pragma once
// OFF and NOFF files of the mesh: vertices numbered and written newest first, then
// the faces newest first, each from its first half-edge. The mesh must be compacted. The lines are
// formatted on all cores in blocks, and the blocks written in order. A cancel (progress)
// throws OperationCancelled and leaves the old file, and no temporary one.

#include <string>

#include "mesh/mesh.h"
#include "mesh/progress.h"

namespace tessary {

bool writeOff(const std::string& path, const Mesh& mesh, bool withNormals, std::string* error = nullptr,
              Progress& progress = noProgress());

}  // namespace tessary
