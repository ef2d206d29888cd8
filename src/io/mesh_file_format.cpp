/*
 * Gives each mesh format a printable name and finds the format from a file name's extension. The
 * 3MF and scene extensions are recognised only in builds that define the matching macro.
 */
#include "io/mesh_file_format.h"

#include "io/scene_reader.h"

namespace tessary {

const char* meshFileFormatName(MeshFileFormat format) {
    switch (format) {
        case MeshFileFormat::Off:
            return "OFF";
        case MeshFileFormat::Stl:
            return "STL";
        case MeshFileFormat::Ply:
            return "PLY";
        case MeshFileFormat::Obj:
            return "OBJ";
        case MeshFileFormat::ThreeMf:
            return "3MF";
        case MeshFileFormat::Scene:
            return "scene";
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return "OFF";
}

std::optional<MeshFileFormat> meshFileFormatFromName(const std::string& name) {
    const auto dot = name.find_last_of('.');
    const auto slash = name.find_last_of("/\\");
    // A dot before the last separator belongs to a folder: in "v1.2/part" the dot is at 2 and the
    // slash at 4, so there is no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::nullopt;
    }
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (ext == "off") {
        return MeshFileFormat::Off;
    }
    if (ext == "stl") {
        return MeshFileFormat::Stl;
    }
    if (ext == "ply") {
        return MeshFileFormat::Ply;
    }
    if (ext == "obj") {
        return MeshFileFormat::Obj;
    }
#ifdef TESSARY_HAS_3MF
    if (ext == "3mf") {
        return MeshFileFormat::ThreeMf;
    }
#endif
#ifdef TESSARY_HAS_SCENE_IMPORT
    // Tested after "3mf", so a build with both macros picks the 3MF library for that extension.
    if (isSceneExtension(ext)) {
        return MeshFileFormat::Scene;
    }
#endif
    return std::nullopt;
}

}  // namespace tessary
