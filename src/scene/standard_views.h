#pragma once
// The standard views: the side each looks from and the up vector that goes with it, as CAD
// users know them (Front looks along -z with +y up, Top looks down with -z up on screen, so
// that +x runs to the right in Front, Top and Bottom alike).

#include "mesh/vector3.h"

namespace tessary {

enum class StandardView { Front, Back, Left, Right, Top, Bottom, Isometric };

struct StandardViewAxes {
    Vector3 eyeDirection;  // from the target toward the eye
    Vector3 up;
};

StandardViewAxes standardViewAxes(StandardView view);

}  // namespace tessary
