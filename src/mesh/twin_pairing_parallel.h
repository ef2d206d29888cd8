#pragma once
// The build plan and the twins of twin_pairing.h, computed on all cores with exactly the
// results of planBuild and pairCornerTwins.
//
// The twin search visits faces in input order, so in general its result depends on that
// order. It does not when no oriented edge occurs twice: then a corner a -> b pairs with
// the one corner b -> a wherever it is, unless that lies in the same face (then both get
// boundary half-edges), whichever of the two the search meets first. That is the case of
// every well-made mesh, and the one computed here; for any other input the sequential
// search decides.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mesh/twin_pairing.h"

namespace tessary {

// As planBuild, but the table's faceOf is left empty: few inputs need it (fillFaceOf).
bool planBuildInParallel(int vertexCount, int faceCount, const int* counts, const int* const* indices, BuildPlan& plan);
void fillFaceOf(CornerTable& table);

// Per vertex, what the search sees on the way: the last corner naming it, plus one (zero
// when none does), and how many corners name it.
struct CornerFans {
    std::vector<std::uint32_t> lastCorner;
    std::vector<std::uint32_t> corners;
};
// The same, for when pairCornerTwins gave the twins.
CornerFans cornerFans(const CornerTable& table, const int* const* indices, const int* counts, int faceCount,
                      std::size_t vertexCount);

// False (out and fans undefined) when an oriented edge occurs twice or a vertex starts too
// many half-edges for a short scan; pairCornerTwins then gives the result.
bool pairCornerTwinsInParallel(const CornerTable& table, const int* const* indices, const int* counts, int faceCount,
                               std::size_t vertexCount, CornerTwins& out, CornerFans& fans);

}  // namespace tessary
