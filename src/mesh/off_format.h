#pragma once
// Which extra per-vertex values an OFF file has, and so the layout of the vertex records the
// reader hands to the builder.

#include <cstdint>

namespace tessary {

// OFF vertex-record layout: a bit set; 0 is plain OFF.
using OffFormat = std::uint32_t;
inline constexpr OffFormat OffPlain = 0;
inline constexpr OffFormat OffHasColors = 1;
inline constexpr OffFormat OffHasNormals = 2;
inline constexpr OffFormat OffHasTexCoords = 4;

// Floats per vertex record for a format: x y z, then normal, colour, texture coordinates.
constexpr int offStride(OffFormat format) {
    return 3 + ((format & OffHasNormals) ? 3 : 0) + ((format & OffHasColors) ? 3 : 0) +
           ((format & OffHasTexCoords) ? 2 : 0);
}

}  // namespace tessary
