#include "scene/camera.h"

namespace tessary {

namespace {

// Both axes are cross products of the line of sight with `up` (or with each other), so one
// zero length means up is parallel to the line of sight (or the eye sits on the target).
bool axisUsable(const Vector3& axis) {
    return axis.length() > 0.0;
}

}  // namespace

double Camera::aspectOf(double width, double height) {
    return height == 0.0 ? 1.0 : width / height;
}

void Camera::orbit(double a, double b) {
    Vector3 d = from - at;
    const Vector3 r = up.cross(d);
    const Vector3 s = d.cross(r);
    if (!axisUsable(r) || !axisUsable(s)) {
        return;
    }
    d.rotateAboutAxis(r, a);
    d.rotateAboutAxis(s, b);
    up.rotateAboutAxis(r, a);
    up.rotateAboutAxis(s, b);
    from = d + at;
}

void Camera::freeLook(double a, double b) {
    Vector3 d = at - from;
    const Vector3 r = d.cross(up);
    const Vector3 s = d.cross(r);
    if (!axisUsable(r) || !axisUsable(s)) {
        return;
    }
    d.rotateAboutAxis(r, a);
    d.rotateAboutAxis(s, b);
    up.rotateAboutAxis(r, a);
    up.rotateAboutAxis(s, b);
    at = d + from;
}

void Camera::zoom(double dy) {
    Vector3 d = from - at;
    if (dy > 0.0) {
        d = 1.1 * d;
    } else if (dy < 0.0 && d.length() > 0.05) {
        d = 0.9 * d;
    }
    from = d + at;
}

void Camera::freeMove(bool forward) {
    Vector3 d = at - from;
    d = d * (forward ? moveStep : -moveStep);
    from = from + d;
    at = at + d;
}

}  // namespace tessary
