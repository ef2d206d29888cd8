#pragma once
// The import itself, shared by the child process and the in-process path.

#include <cstddef>
#include <string>

#include "io/child_reader.h"
#include "io/indexed_polygons.h"
#include "io/mesh_file_read.h"

namespace Assimp {
class Importer;
}

namespace tessary {

// Reads the scene with `importer` and turns it into polygons while the importer still owns
// the scene. The importer is the caller's, so that the child can send its result and end
// without destroying it (its destructor crashes on some files). `admitReference` hears the
// size of each file the scene references before it is read, and may refuse it.
bool importScene(Assimp::Importer& importer, const char* data, std::size_t size, const std::string& name,
                 IndexedPolygons& out, MeshReadError* error, AdmitReference admitReference);

}  // namespace tessary
