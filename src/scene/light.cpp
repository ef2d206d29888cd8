/*
 * Restores the light's start-up values and tells point from directional by w.
 */
#include "scene/light.h"

namespace tessary {

void Light::setDefaults() {
    *this = Light{};
}

bool Light::isPoint() const {
    return position[3] > 0.5f;
}

}  // namespace tessary
