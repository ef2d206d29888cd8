#pragma once
// OFF files read into the compact mesh: the same grammars, numbers, refusals (message and
// line) and flags as readOffText / readOffData (off_reader.h), and the records the pointer
// reader's builder makes, in the same order.
//
// A file laid out one record per line (a vertex line of exactly its keyword's numbers, a
// face line "n i0 .. i(n-1) [anything]") is parsed on all cores by chunks of lines. Any other
// layout, and every file that is refused, goes through the sequential parse, which is the
// one that says why; so where the chunks fall never changes a result or a message.
//
// Progress: the parse counts bytes, the build its own phases; a cancel throws
// OperationCancelled and leaves `mesh` as it was.

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/off_reader.h"
#include "mesh/compact_mesh.h"
#include "mesh/mesh_flags.h"
#include "mesh/off_format.h"
#include "mesh/progress.h"

namespace tessary {

// The strict grammar with the keyword's format already decoded (readOffText).
bool readCompactOffText(const char* data, std::size_t size, OffFormat format, CompactMesh& mesh, MeshFlags& flags,
                        OffReadError* error = nullptr, Progress& progress = noProgress());

// Strict first, then OFF as other tools write it (readOffData).
bool readCompactOffData(const char* data, std::size_t size, CompactMesh& mesh, MeshFlags& flags, OffFormat& format,
                        OffReadError* error = nullptr, Progress& progress = noProgress());

bool readCompactOffMesh(const std::string& path, OffFormat format, CompactMesh& mesh, MeshFlags& flags,
                        OffReadError* error = nullptr, Progress& progress = noProgress());

// Lines per chunk of the parallel parse are chosen from the file size; tests set a fixed
// chunk size in bytes (0 restores the default) to put chunk boundaries where they like.
void setCompactOffChunkBytes(std::size_t bytes);
// How many bodies the parallel parse has read so far, for tests to see which parse ran.
std::uint64_t compactOffParallelBodies();

}  // namespace tessary
