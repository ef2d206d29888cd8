#pragma once
// The mesh file formats Tessary reads (OFF with every variant, STL, PLY, OBJ, 3MF through its
// library, and scenes through the importer), their names and the extensions that name them.
// The readers are in mesh_reader.h.

#include <optional>
#include <string>

#include "io/mesh_file_read.h"

namespace tessary {

// ThreeMf: 3MF through its own library (when built with it).
// Scene: glTF/GLB, Collada, FBX or 3DS, and 3MF in a build without its library, through the
// packaged importer (when built with it).
enum class MeshFileFormat { Off, Stl, Ply, Obj, ThreeMf, Scene };

// "OFF", "STL", "PLY", "OBJ", "3MF", "scene".
const char* meshFileFormatName(MeshFileFormat format);

// The format the file name's extension names, in either letter case. The scene extensions
// count only where the build can import scenes.
std::optional<MeshFileFormat> meshFileFormatFromName(const std::string& name);

struct MeshFileKind {
    MeshFileFormat format = MeshFileFormat::Off;
    OffFormat offFormat = OffPlain;  // for OFF files: the keyword's extra vertex values
};

}  // namespace tessary
