#pragma once
// Opens a mesh file of any format Tessary reads: OFF (with every variant of the OFF reader),
// STL, PLY and OBJ. The format comes from the bytes where they say it (an OFF keyword at the
// first byte, "ply", a binary STL whose size matches its facet count), else from the file
// name's extension, else from what the text looks like.
//
// The mesh is rebuilt only when the whole file has been read and checked; a failed read
// leaves it as it was and says why, with the line or the byte offset.

#include <cstddef>
#include <optional>
#include <string>

#include "io/off_reader.h"
#include "mesh/mesh.h"
#include "mesh/mesh_flags.h"

namespace tessary {

// Scene: glTF/GLB, 3MF, Collada, FBX or 3DS, through the packaged importer (when built with it).
enum class MeshFileFormat { Off, Stl, Ply, Obj, Scene };

// "OFF", "STL", "PLY", "OBJ", "scene".
const char* meshFileFormatName(MeshFileFormat format);

// The format the file name's extension names, in either letter case. The scene extensions
// count only where the build can import scenes.
std::optional<MeshFileFormat> meshFileFormatFromName(const std::string& name);

struct MeshFileKind {
    MeshFileFormat format = MeshFileFormat::Off;
    OffFormat offFormat = OffPlain;  // for OFF files: the keyword's extra vertex values
};

// `name` is the file's name or path, used only for its extension.
// Both report to `progress` and are check points throughout; a cancel (OperationCancelled)
// leaves the mesh untouched or empty.
bool readMeshData(const char* data, std::size_t size, const std::string& name, Mesh& mesh, MeshFlags& flags,
                  MeshFileKind& kind, MeshReadError* error = nullptr, Progress& progress = noProgress());

bool readMeshFile(const std::string& path, Mesh& mesh, MeshFlags& flags, MeshFileKind& kind,
                  MeshReadError* error = nullptr, Progress& progress = noProgress());

}  // namespace tessary
