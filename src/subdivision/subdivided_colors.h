#pragma once
// A subdivision step's colours. A colour is a point in RGBA, so each new vertex's colour is
// found by running the same step on a copy of the mesh whose positions are its colours: the
// same weights, the same order of sums, then rounded half up and clamped to a byte. PN-Split
// mixes by 9-Split's weights (its normal bulge is a shape, not a colour). Each new face takes
// its parent's colour; a Doo-Sabin edge face takes that of the face whose rebuild made it
// (the older of its two), and a vertex face that of the face across its first edge.

#include <cstdint>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/progress.h"
#include "mesh/rgba.h"
#include "subdivision/subdivision_scheme.h"

namespace tessary {

class SubdividedColors {
public:
    // Takes the colours off `mesh` (compacted first) and notes what the step needs of them.
    SubdividedColors(Mesh& mesh, SubdivisionScheme scheme);

    // How many more steps the colours take (on copies of the mesh).
    int colorSteps() const;

    // Gives `result`, the step of the mesh, its colours. The colour steps take the rest of
    // the bar after the step's share, and may be cancelled (OperationCancelled).
    void apply(Mesh& result, Progress& progress) const;

private:
    std::vector<Rgba> mixedVertexColors(Progress& progress) const;
    bool oneAlpha() const;
    std::vector<Rgba> parentFaceColors(const Mesh& result) const;

    SubdivisionScheme scheme_;
    Mesh before_;  // the mesh without its colours
    std::vector<Rgba> vertexColors_;
    std::vector<Rgba> faceColors_;
    std::vector<std::uint32_t> facesMade_;  // how many faces each old face's rebuild makes
};

}  // namespace tessary
