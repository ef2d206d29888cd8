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
#include <functional>
#include <optional>
#include <string>

#include "mesh/mesh.h"
#include "mesh/mesh_flags.h"
#include "mesh/off_format.h"

namespace tessary {

// The keyword bytes to look at (the document reads this many through its archive).
inline constexpr std::size_t kOffKeywordBytes = 7;

// Every reader reports to its `progress`: parsing (counted in bytes) takes this share of the
// bar, building the mesh the rest. A cancel (OperationCancelled from a check point) leaves
// the mesh either untouched or empty.
inline constexpr double kParseShare = 0.55;
// Reading a file into memory, before it is parsed, takes this share of an open.
inline constexpr double kFileReadShare = 0.1;

std::optional<OffFormat> decodeOffKeyword(const char* bytes, std::size_t size);

// Why a file could not be read. The binary readers name the byte offset in the message.
struct OffReadError {
    int line = 0;  // 0 when the problem is not tied to a line (the file could not be opened)
    std::string message;
};
using MeshReadError = OffReadError;

bool readOffMesh(const std::string& path, OffFormat format, Mesh& mesh, MeshFlags& flags,
                 OffReadError* error = nullptr, Progress& progress = noProgress());

// The same parse on text already in memory (tests, fuzzing).
bool readOffText(const char* data, std::size_t size, OffFormat format, Mesh& mesh, MeshFlags& flags,
                 OffReadError* error = nullptr, Progress& progress = noProgress());

// OFF as other tools write it. A file that the strict grammar above reads gives exactly its
// result. Otherwise the relaxed grammar applies: '#' starts a comment anywhere; blank lines,
// leading white space and CR-only line ends are fine; the keyword may be missing (the counts
// come first) or carry the vertex count glued to it ("OFF8 6 12"); vertex lines written one
// per line may hold more numbers than the keyword says (RGBA colours): the first three are
// the position. 4OFF, nOFF of another dimension than 3 and binary OFF are refused with a
// message that says so. `format` receives the keyword's format.
bool readOffData(const char* data, std::size_t size, Mesh& mesh, MeshFlags& flags, OffFormat& format,
                 OffReadError* error = nullptr, Progress& progress = noProgress());

// Loads the whole file and hands its bytes to `read`; false, with the reason and line 0, when
// the file cannot be opened or read.
bool withInputFileBytes(const std::string& path, OffReadError* error,
                        const std::function<bool(const char* data, std::size_t size)>& read,
                        Progress& progress = noProgress());

}  // namespace tessary
