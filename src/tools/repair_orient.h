#pragma once
// Orient Faces: every piece made consistently oriented, closed pieces facing outward.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mesh/progress.h"
#include "tools/repair_polygons.h"

namespace tessary {

// A side of a face that could not be made to agree with the face across it: the piece is
// not orientable there (a Moebius band), or the walk reached the face the other way round.
struct OrientConflict {
    std::uint32_t face = 0;
    std::uint32_t corner = 0;
};

struct OrientResult {
    std::size_t flippedFaces = 0;
    std::vector<OrientConflict> conflicts;
};

// Walks each piece from its first face (which keeps its orientation), face to face across
// the edges that two faces share, turning each new face to run every shared edge the other
// way from its neighbour; an edge of one face or of three and more is not crossed. A piece
// that is then closed (every edge shared by two of its faces, and no conflict) and encloses
// a negative volume is turned over as a whole. Faces keep their first corner.
OrientResult orientFaces(RepairPolygons& polygons, Progress& progress);

}  // namespace tessary
