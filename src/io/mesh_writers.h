#pragma once
// Writers of the mesh file formats. Each writes the whole file or leaves the target as it
// was (see OutputFile), and returns false with a reason in `error` when the file cannot be
// created or written.
//
// Vertices are numbered and faces written in list order (newest first), starting each face
// at its `halfEdge`. Text numbers use printf's %g with six significant digits (OFF, PLY) or
// %f of the value rounded to a 32-bit float (ASCII STL), whatever the user's locale.
//
// Each reports to `progress`, counting records; a cancel (OperationCancelled, thrown from a
// check point before the file is committed) leaves the target as it was and no temporary
// file behind.

#include <string>

#include "mesh/mesh.h"

namespace tessary {

// OFF, or NOFF with the vertex normals after each position.
bool writeOffMesh(const std::string& path, Mesh& mesh, bool withNormals, std::string* error = nullptr,
                  Progress& progress = noProgress());

// STL of a triangle mesh: exactly three corners per face, reached from `halfEdge` by `next`.
bool writeStlBinary(const std::string& path, const Mesh& mesh, std::string* error = nullptr,
                    Progress& progress = noProgress());
bool writeStlAscii(const std::string& path, const Mesh& mesh, const std::string& solidName,
                   std::string* error = nullptr, Progress& progress = noProgress());

// ASCII PLY with positions and polygon faces of any size (no normals).
bool writePly(const std::string& path, Mesh& mesh, std::string* error = nullptr, Progress& progress = noProgress());

// OBJ: "v x y z" per vertex, then "f" lines with the polygons as they are (numbered from 1).
bool writeObj(const std::string& path, Mesh& mesh, std::string* error = nullptr, Progress& progress = noProgress());

// Binary point/normal cloud: vertex count, bounds, then position and normal per vertex.
bool writePointCloud(const std::string& path, const Mesh& mesh, std::string* error = nullptr,
                     Progress& progress = noProgress());

}  // namespace tessary
