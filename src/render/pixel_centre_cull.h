#pragma once
// Leaving out of a faces draw the triangles that cannot cover a pixel centre. Without
// multisampling or polygon smoothing, a filled triangle makes fragments only at the pixel
// centres it contains, so a triangle that contains none draws nothing: the draw without it
// leaves the very same colour and depth buffers. A dense mesh seen whole has most of its
// triangles far smaller than a pixel, and the software rasterizer transforms and sets up every
// triangle it is sent on one thread; this test runs on all cores.
//
// Only a triangle that surely misses every centre is left out. The positions here are
// computed in double precision, the rasterizer's in float and then snapped to its sub-pixel
// grid, so every triangle is grown by a margin that covers both; a triangle is kept whole
// when a vertex lies behind the eye or beyond the near or far plane, or where the float
// computation may stray further than the margin allows (near the eye, far outside the window).

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessary {

// How model coordinates reach the window: the matrices as GL holds them (column by column)
// and the viewport (x, y, width, height) in device pixels.
struct WindowMapping {
    std::array<double, 16> modelView{};
    std::array<double, 16> projection{};
    std::array<int, 4> viewport{};
    bool operator==(const WindowMapping&) const = default;
};

// How far, in pixels, a triangle is grown before its pixel centres are looked for: many times
// the rasterizer's snapping (1/256 of a pixel) and the rounding of a float window position.
inline constexpr double kPixelCentreMargin = 1.0 / 64.0;

// The triangles worth a pass of this test: below this many, the rasterizer sets them up in
// less time than the test takes to find which can go.
inline constexpr std::size_t kSmallestCulledDraw = 200000;

// The triangles among `triangleCount` that may cover a pixel centre, in their order: their
// corners appended to `kept` as indices into `positions` (3 floats a vertex). `triangles`
// holds three indices a triangle, or is null for triangles of consecutive vertices (0 1 2,
// 3 4 5, ...), as a draw of plain arrays takes them. Every index must be below
// `vertexCount`. Runs on all cores; `kept` is cleared first.
void keepTrianglesCoveringPixelCentres(const float* positions, std::size_t vertexCount, const std::uint32_t* triangles,
                                       std::size_t triangleCount, const WindowMapping& mapping,
                                       std::vector<std::uint32_t>& kept);

// Needs a current GL context. The current matrices and viewport, and whether the filled
// triangles drawn now make fragments at pixel centres alone (no multisampling, no polygon
// smoothing, both sides filled): false where they may not, and then nothing may be left out.
bool pixelCentreRuleHolds(WindowMapping& mapping);

}  // namespace tessary
