#pragma once

#include <cmath>
#include <cstdint>

namespace tessary {

// A colour as mesh files hold it: 8 bits a channel, alpha 255 for opaque.
struct Rgba {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;

    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// A channel from a number in [0, 1]; out-of-range values are clamped, halves round up.
inline std::uint8_t channelFromUnit(double v) {
    if (!(v > 0.0)) {
        return 0;
    }
    if (v >= 1.0) {
        return 255;
    }
    return static_cast<std::uint8_t>(std::floor(v * 255.0 + 0.5));
}

// The colour a fraction t of the way from a to b, channel by channel, rounded half up.
// Integer arithmetic on t in 1/65536 steps, so every machine gets the same bytes.
inline Rgba mixColors(const Rgba& a, const Rgba& b, double t) {
    const double clamped = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const auto w = static_cast<std::int64_t>(std::floor(clamped * 65536.0 + 0.5));
    auto mix = [w](std::uint8_t x, std::uint8_t y) {
        const std::int64_t v = x * (65536 - w) + y * w;
        return static_cast<std::uint8_t>((v + 32768) >> 16);
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

}  // namespace tessary
