#pragma once
// Sending the camera to OpenGL. Needs a current GL context.

#include "scene/camera.h"

namespace tessary {

// The projection from the camera's viewport size (its aspect updated), then the look-at;
// leaves GL_MODELVIEW current.
void applyCamera(Camera& camera);
// The look-at alone, on an identity model-view.
void applyLookAt(const Camera& camera);
// The GL viewport, and the camera's viewport size and aspect to match.
void setViewport(Camera& camera, int x, int y, int width, int height);

}  // namespace tessary
