// The camera's upload to OpenGL; everything else about the camera is in camera.cpp.
#include <GL/gl.h>
#include <GL/glu.h>

#include "scene/camera.h"

namespace tessary {

void Camera::apply() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    aspect = aspectOf(viewportWidth, viewportHeight);
    gluPerspective(viewAngle, aspect, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    applyLookAt();
}

void Camera::applyLookAt() const {
    glLoadIdentity();
    gluLookAt(from.x, from.y, from.z, at.x, at.y, at.z, up.x, up.y, up.z);
}

void Camera::setViewport(int x, int y, int width, int height) {
    glViewport(x, y, width, height);
    viewportWidth = width;
    viewportHeight = height;
    aspect = aspectOf(viewportWidth, viewportHeight);
}

}  // namespace tessary
