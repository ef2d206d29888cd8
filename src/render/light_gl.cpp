/*
 * Feeds one light's colours and position to GL_LIGHT0, with the camera reapplied after the
 * position.
 */
#include "render/light_gl.h"

#include <GL/gl.h>

#include "render/camera_gl.h"

namespace tessary {

void uploadLightColors(const Light& light) {
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light.diffuse.data());
    glLightfv(GL_LIGHT0, GL_AMBIENT, light.ambient.data());
    glLightfv(GL_LIGHT0, GL_SPECULAR, light.specular.data());
}

void uploadLight(const Light& light, Camera& camera) {
    glLightfv(GL_LIGHT0, GL_AMBIENT, light.ambient.data());
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light.diffuse.data());
    glLightfv(GL_LIGHT0, GL_SPECULAR, light.specular.data());
    // GL transforms a light position by the model-view current at the call, so setting it after
    // applyCamera would fix the light in the scene instead.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, light.position.data());
    applyCamera(camera);
}

}  // namespace tessary
