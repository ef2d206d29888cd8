// Material's upload to OpenGL; the rest of Material is GL-free (scene/material.cpp).
#include <GL/gl.h>

#include "scene/material.h"

namespace tessary {

void Material::apply(unsigned glFace) const {
    const auto face = static_cast<GLenum>(glFace);
    glMaterialfv(face, GL_AMBIENT, ambient.data());
    glMaterialfv(face, GL_DIFFUSE, diffuse.data());
    glMaterialfv(face, GL_SPECULAR, specular.data());
    glMaterialf(face, GL_SHININESS, shininess);
}

}  // namespace tessary
