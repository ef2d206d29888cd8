#pragma once
// The one light of the picture (OpenGL light 0), fixed to the camera: its position is in eye
// coordinates. Four colours-or-positions of four floats each, in the order glLightfv takes
// them. The light is not remembered between runs: every view starts with the defaults.

#include <array>

namespace tessary {

struct Light {
    std::array<float, 4> ambient{0.3f, 0.3f, 0.3f, 1.0f};
    std::array<float, 4> diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, 4> specular{1.0f, 1.0f, 1.0f, 1.0f};
    // w = 1: a point light at (x, y, z); w = 0: a directional light shining from (x, y, z).
    // The default is a point light one unit behind the eye.
    std::array<float, 4> position{0.0f, 0.0f, 1.0f, 1.0f};

    // Back to the start-up values above.
    void setDefaults();
    // The dialog's reading of w: above one half is a point light.
    bool isPoint() const;
};

}  // namespace tessary
