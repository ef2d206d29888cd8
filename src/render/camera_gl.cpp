/*
 * Loads a camera into OpenGL's matrices and viewport; setting the viewport stores the size from
 * which applying the camera later derives the projection's aspect.
 */
#include "render/camera_gl.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace tessary {

void applyCamera(Camera& camera) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    camera.aspect = Camera::aspectOf(camera.viewportWidth, camera.viewportHeight);
    if (camera.orthographic) {
        double zNear = 0.0;
        double zFar = 0.0;
        camera.clipRange(zNear, zFar);
        const double halfHeight = camera.halfHeightAtTarget();
        const double halfWidth = halfHeight * camera.aspect;
        // The box is centred on the view axis: a half-height of 2 at aspect 1.5 gives a half-width
        // of 3, so 6 by 4 units are seen.
        glOrtho(-halfWidth, halfWidth, -halfHeight, halfHeight, zNear, zFar);
    } else {
        gluPerspective(camera.viewAngle, camera.aspect, camera.nearPlane, camera.farPlane);
    }
    // applyLookAt resets whichever matrix is current, so without this switch it would wipe the
    // projection just built.
    glMatrixMode(GL_MODELVIEW);
    applyLookAt(camera);
}

void applyLookAt(const Camera& camera) {
    glLoadIdentity();
    const Vector3& from = camera.from;
    const Vector3& at = camera.at;
    const Vector3& up = camera.up;
    gluLookAt(from.x, from.y, from.z, at.x, at.y, at.z, up.x, up.y, up.z);
}

void setViewport(Camera& camera, int x, int y, int width, int height) {
    glViewport(x, y, width, height);
    camera.viewportWidth = width;
    camera.viewportHeight = height;
    camera.aspect = Camera::aspectOf(camera.viewportWidth, camera.viewportHeight);
}

}  // namespace tessary
