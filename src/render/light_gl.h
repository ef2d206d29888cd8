#pragma once
// Sending the light to OpenGL. Needs a current GL context.

#include "scene/light.h"

namespace tessary {

class Camera;

// The three colours only, in the order diffuse, ambient, specular: what the view sends when
// its context is created. The position is left at OpenGL's own default (0, 0, 1, 0).
void uploadLightColors(const Light& light);

// Colours, then the position under an identity model-view (so it stays in eye coordinates
// and moves with the eye), then the camera's matrices again.
void uploadLight(const Light& light, Camera& camera);

}  // namespace tessary
