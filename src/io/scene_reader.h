#pragma once
// Scene files of other tools (glTF and GLB, 3MF, Collada, FBX, 3DS), read through the packaged
// importer where the build has it (TESSARY_HAS_SCENE_IMPORT).
//
// Every mesh of the scene is placed where the scene's node transforms put it and all of them
// become one mesh. Polygons are kept as the file has them (never split into triangles);
// points and lines are not surface and are left out. These formats split vertices wherever a
// normal or texture coordinate changes, so corners at the same point are welded as for STL
// (CornerWelder), and a closed model opens closed.

#include <cstddef>
#include <string>

#include "io/indexed_polygons.h"
#include "io/mesh_file_read.h"

namespace tessary {

// True when the build can open scene files, and the extensions it takes (lower case).
bool sceneImportAvailable();
bool isSceneExtension(const std::string& lowerCaseExtension);

// `name` gives the extension that tells the importer the format. A glTF whose buffers are files
// of their own is read again from `name` as a path, so that the importer can find them.
//
// The importer runs in a child process under a memory limit (a few hundred bytes of Collada
// can claim gigabytes, and a damaged file can crash it); its arrays come back through a pipe
// and are checked like any input. A crash or an exhausted limit is a refusal with a reason.
bool readSceneData(const char* data, std::size_t size, const std::string& name, IndexedPolygons& out,
                   MeshReadError* error = nullptr);

// The same import in the calling process, without the limit (the fuzz target, which must see
// the importer's coverage).
bool importSceneInThisProcess(const char* data, std::size_t size, const std::string& name, IndexedPolygons& out,
                              MeshReadError* error = nullptr);

}  // namespace tessary
