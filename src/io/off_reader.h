#pragma once
// OFF files as Tessary reads them.
//
// decodeOffKeyword looks only at the first bytes: an optional "ST", "C", "N" (in that order)
// and then "OFF", starting at the very first byte. Whatever follows the final F is ignored.
//
// readOffMesh parses the body (keyword token, vertex/face/edge counts, vertex records of
// offStride(format) numbers, face lines "n i0 .. i(n-1) [anything up to the newline]") into
// plain arrays, checks every count, number and index against what the file can hold, and
// only then rebuilds the mesh with buildMeshFromPolygons. A failed read leaves the mesh as
// it was and says why, with the line number.
//
// Numbers never follow the user's locale. Coordinates round to the nearest 32-bit float;
// "nan", "inf" and values that overflow a float are refused.

#include <cstddef>
#include <optional>
#include <string>

#include "mesh/mesh.h"
#include "mesh/mesh_flags.h"
#include "mesh/off_format.h"

namespace tessary {

// The keyword bytes to look at (the document reads this many through its archive).
inline constexpr std::size_t kOffKeywordBytes = 7;

std::optional<OffFormat> decodeOffKeyword(const char* bytes, std::size_t size);

struct OffReadError {
    int line = 0;  // 0 when the problem is not tied to a line (the file could not be opened)
    std::string message;
};

bool readOffMesh(const std::string& path, OffFormat format, Mesh& mesh, MeshFlags& flags,
                 OffReadError* error = nullptr);

// The same parse on text already in memory (tests, fuzzing).
bool readOffText(const char* data, std::size_t size, OffFormat format, Mesh& mesh, MeshFlags& flags,
                 OffReadError* error = nullptr);

}  // namespace tessary
