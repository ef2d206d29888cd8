#pragma once
// Any mesh file Tessary reads, into the compact mesh: the format chosen from the bytes, the
// name and the text exactly as readMeshFile (mesh_reader.h) chooses it, the same refusals,
// and the same flags and records as the pointer mesh it would read. OFF goes through the
// parallel OFF reader; STL, PLY, OBJ and scenes through their parsers' indexed polygons.
// A failed or cancelled read leaves `mesh` as it was.

#include <cstddef>
#include <string>

#include "io/mesh_reader.h"
#include "mesh/compact_mesh.h"
#include "mesh/mesh_flags.h"
#include "mesh/progress.h"

namespace tessary {

bool readCompactMeshData(const char* data, std::size_t size, const std::string& name, CompactMesh& mesh,
                         MeshFlags& flags, MeshFileKind& kind, MeshReadError* error = nullptr,
                         Progress& progress = noProgress());

bool readCompactMeshFile(const std::string& path, CompactMesh& mesh, MeshFlags& flags, MeshFileKind& kind,
                         MeshReadError* error = nullptr, Progress& progress = noProgress());

}  // namespace tessary
