#pragma once
// Scene files of other tools (glTF and GLB, 3MF, Collada, FBX, 3DS), read through the packaged
// importer where the build has it (TESSARY_HAS_SCENE_IMPORT).
//
// Every mesh of the scene is placed where the scene's node transforms put it and all of them
// become one mesh. Polygons are kept as the file has them (never split into triangles);
// points and lines are not surface and are left out. These formats split vertices wherever a
// normal or texture coordinate changes, so corners at the same point are welded as for STL
// (CornerWelder), and a closed model opens closed. Vertex colours (glTF COLOR_0, the first
// colour set of the others) become face or vertex colours as corner_colors.h says.

#include <cstddef>
#include <string>

#include "io/child_reader.h"
#include "io/indexed_polygons.h"
#include "io/mesh_file_read.h"
#include "mesh/progress.h"

namespace tessary {

// True when the build can open scene files, and the extensions it takes (lower case).
bool sceneImportAvailable();
bool isSceneExtension(const std::string& lowerCaseExtension);

// `name` is the scene file's path: its extension tells the importer the format, and its folder
// is the only place where the files the scene references are looked for (beneath it, regular
// files only; see scene_reader_folder.h). A reference that breaks the rule is refused by name.
//
// The importer runs in a child process under a memory limit (a few hundred bytes of Collada
// can claim gigabytes, and a damaged file can crash it) bounded by the memory left and by what
// a mesh of the file's size could need, and under a time limit. Its arrays come back through
// a pipe and are checked like any input. A crash or an exhausted limit is a refusal with a
// reason. A cancel of `progress` ends the child at once and throws OperationCancelled; the
// child also ends with the process that started it.
bool readSceneData(const char* data, std::size_t size, const std::string& name, IndexedPolygons& out,
                   MeshReadError* error = nullptr, const Progress* progress = nullptr);

// For tests: the importer's child stalls, or runs under other limits (child_reader.h).
using SceneImportTrials = ChildReadTrials;
inline void setSceneImportTrials(const SceneImportTrials& trials) {
    setChildReadTrials(trials);
}

// The same import in the calling process, without the limit (the fuzz target, which must see
// the importer's coverage).
bool importSceneInThisProcess(const char* data, std::size_t size, const std::string& name, IndexedPolygons& out,
                              MeshReadError* error = nullptr);

}  // namespace tessary
