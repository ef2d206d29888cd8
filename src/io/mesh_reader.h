#pragma once
// Any mesh file Tessary reads (mesh_file_format.h names the formats), into the mesh. The
// format comes from the bytes where they say it (an OFF keyword at the first byte, "ply", a
// binary STL whose size matches its facet count), else from the file name's extension, else
// from what the text looks like. OFF goes through the
// parallel OFF reader; STL, PLY, OBJ and scenes through their parsers' indexed polygons.
// A failed or cancelled read leaves `mesh` as it was.
//
// readMeshFile reads an OFF file laid out one record per line as its bytes arrive, never
// holding the whole file (off_reader.h); every other file is loaded whole first.

#include <cstddef>
#include <string>

#include "io/mesh_file_format.h"
#include "mesh/mesh.h"
#include "mesh/mesh_flags.h"
#include "mesh/progress.h"

namespace tessary {

bool readMeshData(const char* data, std::size_t size, const std::string& name, Mesh& mesh, MeshFlags& flags,
                  MeshFileKind& kind, MeshReadError* error = nullptr, Progress& progress = noProgress());

// The file is opened once: the look at its first bytes and the whole read share the descriptor.
bool readMeshFile(const std::string& path, Mesh& mesh, MeshFlags& flags, MeshFileKind& kind,
                  MeshReadError* error = nullptr, Progress& progress = noProgress());

// The same from a descriptor already open on the file at `path` (which names it and gives
// the extension), read from its first byte; the descriptor stays open.
bool readOpenMeshFile(int fd, const std::string& path, Mesh& mesh, MeshFlags& flags, MeshFileKind& kind,
                      MeshReadError* error = nullptr, Progress& progress = noProgress());

}  // namespace tessary
