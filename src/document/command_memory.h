#pragma once
// What the mesh commands need in memory, known before they start. Every scheme's result
// counts follow from the current counts (a 1-to-4 split makes V + E vertices and 4F faces, and
// so on), and what a command holds at its peak follows from the records it keeps then: the
// mesh kept aside for a cancel, the working copy with its arrays grown to the result, the
// side arrays of its passes, and the packed state the history makes of the kept mesh. A
// request that cannot fit is refused with its figures instead of failing half-way.

#include <cstdint>
#include <string>

#include "mesh/mesh.h"
#include "subdivision/subdivision_scheme.h"

namespace tessary {

struct CommandMemory {
    std::uint64_t resultFaces = 0;
    // The records of the mesh as it is, which the process holds already.
    std::uint64_t heldBytes = 0;
    // Everything the command's records take at its peak, those of the present mesh included.
    std::uint64_t peakBytes = 0;

    // What the command must find free before it starts.
    std::uint64_t extraBytes() const { return peakBytes > heldBytes ? peakBytes - heldBytes : 0; }
};

// One step of `scheme` on `mesh` (the result an upper bound at boundaries). `packsState`:
// the history packs the kept mesh (see CTessaryDoc::setHistoryWanted).
CommandMemory subdivisionMemory(const Mesh& mesh, SubdivisionScheme scheme, bool packsState = true);
// Tessellation of `mesh` into triangles.
CommandMemory tessellationMemory(const Mesh& mesh, bool packsState = true);
// Decimation of `mesh`: the result is smaller, the side arrays of the run are what it needs.
CommandMemory decimationMemory(const Mesh& mesh);
// A repair step, which reads the mesh as polygons and builds it again from them (`rebuilds`),
// or moves the vertices of a copy (smoothing): the result at most the size of `mesh`.
CommandMemory repairMemory(const Mesh& mesh, bool rebuilds, bool packsState = true);
// Undo or redo: the present mesh packed beside it, and the stored state unpacked.
std::uint64_t historyStepExtraBytes(const Mesh& present, std::uint64_t targetVertices, std::uint64_t targetHalfEdges,
                                    std::uint64_t targetFaces);

// "Loop subdivision", "Catmull-Clark subdivision": the command as the user knows it.
std::string subdivisionCommandName(SubdivisionScheme scheme);

// "Not enough memory: Loop subdivision would make 66,355,200 faces, about 9.1 GB"
std::string notEnoughMemoryText(const std::string& command, const CommandMemory& need);

}  // namespace tessary
