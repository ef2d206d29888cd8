/*
 * Copies one material into the fixed-function state of one face side; while a display list is
 * being compiled, the calls are recorded in it.
 */
#include "render/material_gl.h"

#include <GL/gl.h>

namespace tessary {

void applyMaterial(const Material& material, unsigned glFace) {
    const auto face = static_cast<GLenum>(glFace);
    glMaterialfv(face, GL_AMBIENT, material.ambient.data());
    glMaterialfv(face, GL_DIFFUSE, material.diffuse.data());
    glMaterialfv(face, GL_SPECULAR, material.specular.data());
    glMaterialf(face, GL_SHININESS, material.shininess);
}

}  // namespace tessary
