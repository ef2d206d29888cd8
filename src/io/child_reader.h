#pragma once
// A reader that cannot be trusted with a file, run in a child process. The libraries behind
// the scene and 3MF readers trust the counts inside a file (a few hundred bytes of Collada can
// ask for gigabytes), can crash on a damaged one, and cannot be cancelled. So the read runs in
// a child process under a memory and a time limit; only its plain arrays come back through a
// pipe, checked like any input, and the parent watches for a cancel while it waits.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "io/indexed_polygons.h"
#include "io/mesh_file_read.h"
#include "mesh/progress.h"

namespace tessary {

// Hears the size of each file the read references before it is read, and may refuse it.
using AdmitReference = std::function<bool(std::uint64_t)>;

// The read itself, in the child. It may end the process without returning only by crashing.
using ChildRead = std::function<bool(IndexedPolygons& out, MeshReadError& error, const AdmitReference& admit)>;

// How the refusals name the reader and what it reads: "the scene importer failed on this
// file: it is damaged or not a scene it can read", "the scene needs more memory than ...".
struct ChildReaderWords {
    const char* reader;  // "scene importer"
    const char* thing;   // "scene", after "the" and "a"
};

// The memory the child may take above what it inherits: `baseBytes` and `bytesPerFileByte`
// for each byte of the file (and of each file it references), never more than the memory
// left to the whole program.
struct ChildMemory {
    std::uint64_t baseBytes;
    std::uint64_t bytesPerFileByte;
};

// Runs `read` in a child and hands its polygons to `out`. A crash, an exhausted limit or a
// broken reply is a refusal with a reason; a cancel of `progress` ends the child at once and
// throws OperationCancelled; the child also ends with the process that started it.
bool readInChild(const ChildRead& read, std::size_t size, const ChildReaderWords& words, const ChildMemory& memory,
                 IndexedPolygons& out, MeshReadError* error, const Progress* progress);

// For tests: instead of reading, the child writes its process id to `stallReportFd` and
// waits to be ended; and limits of a given size in place of those that follow from the file.
struct ChildReadTrials {
    int stallReportFd = -1;
    double timeLimitSeconds = 0;          // 0: the usual limit
    std::uint64_t memoryBudgetBytes = 0;  // 0: the usual budget
};
void setChildReadTrials(const ChildReadTrials& trials);

}  // namespace tessary
