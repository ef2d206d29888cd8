#pragma once
// What the mesh commands need in memory, known before they start: every scheme's result counts
// follow from the current counts (a 1-to-4 split makes V + E vertices and 4F faces, and so on),
// so a request that cannot fit is refused with its figures instead of failing half-way.

#include <cstdint>
#include <string>

#include "mesh/mesh.h"
#include "subdivision/subdivision_scheme.h"

namespace tessary {

struct MeshSize {
    std::uint64_t vertices = 0;
    std::uint64_t halfEdges = 0;
    std::uint64_t faces = 0;

    std::uint64_t bytes() const;
};

MeshSize currentSize(const Mesh& mesh);
// The mesh one step of `scheme` makes of `mesh` (an upper bound at boundaries).
MeshSize subdivisionResultSize(const Mesh& mesh, SubdivisionScheme scheme);
// The triangle mesh that tessellation makes of `mesh`.
MeshSize tessellationResultSize(const Mesh& mesh);

// "Loop subdivision", "Catmull-Clark subdivision": the command as the user knows it.
std::string subdivisionCommandName(SubdivisionScheme scheme);

// "Not enough memory: Loop subdivision would make 66,355,200 faces, about 9.1 GB"
std::string notEnoughMemoryText(const std::string& command, const MeshSize& result);

}  // namespace tessary
