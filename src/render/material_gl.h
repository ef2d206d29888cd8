#pragma once
// Sending a material to OpenGL. Needs a current GL context.

#include "scene/material.h"

namespace tessary {

// Ambient, diffuse and specular colours, then the shininess, for GL_FRONT or GL_BACK;
// nothing else of the material state is touched.
void applyMaterial(const Material& material, unsigned glFace);

}  // namespace tessary
