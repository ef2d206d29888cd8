/*
 * Turns the numbers of an OFF colour record into four byte channels, deciding once per record
 * whether they are fractions or bytes.
 */
#include "io/off_colors.h"

#include <cmath>

#include "io/number_tokens.h"

namespace tessary {

Rgba offColorFromNumbers(const float* values, int count) {
    bool fractions = true;
    for (int k = 0; k < count; ++k) {
        fractions = fractions && values[k] <= 1.0F;
    }
    // Three numbers leave the last channel at 255.
    std::uint8_t channels[4] = {255, 255, 255, 255};
    for (int k = 0; k < count && k < 4; ++k) {
        const double v = values[k];
        channels[k] = fractions ? channelFromUnit(v) : channelFromUnit(v / 255.0);
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

std::optional<Rgba> offFaceColor(const std::string_view* tokens, int count) {
    // Also keeps the loop below within values. The OFF reader collects up to five words, so a
    // longer tail is refused here, not cut to four.
    if (count != 3 && count != 4) {
        return std::nullopt;
    }
    float values[4];
    for (int k = 0; k < count; ++k) {
        if (!parseCoordinate(tokens[k], values[k])) {
            return std::nullopt;
        }
    }
    return offColorFromNumbers(values, count);
}

}  // namespace tessary
