#pragma once
// The viewing parameters of the one view: eye (`from`), target (`at`), `up`, a perspective
// projection and the viewport size, with the four navigation operations that mouse drags
// drive. The navigation is plain vector arithmetic on the fields and loads no matrix; the
// caller uploads with Camera::apply afterwards (camera_gl.cpp, the only part that needs GL).

#include "mesh/vector3.h"

namespace tessary {

enum class CameraMode : int { Orbit = 0, Free = 1 };

class Camera {
public:
    double aspect = 0.0;
    double viewAngle = 45.0;  // vertical field of view, degrees
    double nearPlane = 1.0;
    double farPlane = 500.0;
    double viewportWidth = 1.0;
    double viewportHeight = 1.0;
    double moveStep = 0.1;  // fraction of eye-to-target per free move
    Vector3 from{10.0, 0.0, 0.0};
    Vector3 at{0.0, 0.0, 0.0};
    Vector3 up{0.0, 1.0, 0.0};

    Camera() = default;
    Camera(const Camera&) = default;
    Camera& operator=(const Camera&) = default;
    virtual ~Camera() = default;

    // Width over height; a zero height (a minimised window) gives 1 rather than a division
    // by zero, so the projection stays finite.
    static double aspectOf(double width, double height);

    // Eye circles the target: a degrees about the side axis, then b about the axis that is
    // the line of sight turned by 90 degrees; `at` stays bit for bit. When the up vector is
    // parallel to the line of sight the axes are undefined and nothing turns.
    void orbit(double a, double b);
    // Target circles the eye; `from` stays bit for bit. Same guard as orbit.
    void freeLook(double a, double b);
    // Only the sign of dy counts: down (dy > 0) 1.1 times farther, up 0.9 times nearer,
    // but never nearer than 0.05.
    void zoom(double dy);
    // Eye and target move together by moveStep of their distance, forward or back.
    void freeMove(bool forward);

    // GL upload (camera_gl.cpp). apply: projection from the viewport, then the look-at;
    // leaves GL_MODELVIEW current.
    void apply();
    void applyLookAt() const;
    void setViewport(int x, int y, int width, int height);
};

}  // namespace tessary
