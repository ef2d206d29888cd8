#pragma once

#include <optional>
#include <string_view>

#include "mesh/rgba.h"

namespace tessary {

// Colours in OFF files are written either as fractions of full (0.5 0 1) or as bytes
// (128 0 255). A record whose numbers are all at most 1 is read as fractions, any other as
// bytes, rounded and clamped to 0..255.
Rgba offColorFromNumbers(const float* values, int count);

// The rest of a face line after its corners: three or four numbers are a colour; anything
// else (nothing, a colour-map index, text) is not.
std::optional<Rgba> offFaceColor(const std::string_view* tokens, int count);

}  // namespace tessary
