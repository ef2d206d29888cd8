#pragma once
// OFF files read into the mesh.
//
// The strict grammar: keyword token, vertex/face/edge counts, vertex records of
// offStride(format) numbers, face lines "n i0 .. i(n-1) [anything up to the newline]". Every
// count, number and index is checked against what the file can hold before the mesh is
// built. A failed read leaves the mesh as it was and says why, with the line number.
// Numbers never follow the user's locale. Coordinates round to the nearest 32-bit float;
// "nan", "inf" and values that overflow a float are refused.
//
// The relaxed grammar, OFF as other tools write it, applies only where the strict one
// refuses (a file it reads gives exactly its result): '#' starts a comment anywhere; blank
// lines, leading white space and CR-only line ends are fine; the keyword may be missing (the
// counts come first) or carry the vertex count glued to it ("OFF8 6 12"); vertex lines
// written one per line may hold more numbers than the keyword says (RGBA colours): the first
// three are the position. 4OFF, nOFF of another dimension than 3 and binary OFF are refused
// with a message that says so.
//
// A file laid out one record per line (a vertex line of exactly its keyword's numbers, a
// face line "n i0 .. i(n-1) [anything]") is parsed on all cores by chunks of lines
// (off_reader_lines.h). Any other
// layout, and every file that is refused, goes through the sequential parse, which is the
// one that says why; so where the chunks fall never changes a result or a message.
//
// Progress: the parse counts bytes, the build its own phases; a cancel throws
// OperationCancelled and leaves `mesh` as it was.

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/mesh_file_read.h"
#include "mesh/mesh.h"
#include "mesh/mesh_flags.h"
#include "mesh/off_format.h"
#include "mesh/progress.h"

namespace tessary {

// The strict grammar with the keyword's format already decoded.
bool readOffText(const char* data, std::size_t size, OffFormat format, Mesh& mesh, MeshFlags& flags,
                 MeshReadError* error = nullptr, Progress& progress = noProgress());

// Strict first, then the relaxed grammar; `format` receives the keyword's format.
bool readOffData(const char* data, std::size_t size, Mesh& mesh, MeshFlags& flags, OffFormat& format,
                 MeshReadError* error = nullptr, Progress& progress = noProgress());

// The file open on `fd` (a regular file, read from its first byte), when it is OFF in the
// strict grammar laid out one record per line: parsed on all cores as its bytes arrive, so
// that the whole file is never held. False, with `mesh`, `flags` and `format` as they were
// and nothing said, for any other file (readOffData decides those) and for one that
// changes while it is read.
bool readOffFileInParallel(int fd, Mesh& mesh, MeshFlags& flags, OffFormat& format, Progress& progress = noProgress());

bool readOffMesh(const std::string& path, OffFormat format, Mesh& mesh, MeshFlags& flags,
                 MeshReadError* error = nullptr, Progress& progress = noProgress());

// The parallel parse reads the file a piece per core at a time, each piece's size chosen
// from the file size; tests set a fixed piece size in bytes (0 restores the default) to put
// piece boundaries where they like.
void setOffChunkBytes(std::size_t bytes);
// How many bodies the parallel parse has read so far, for tests to see which parse ran.
std::uint64_t compactOffParallelBodies();

}  // namespace tessary
