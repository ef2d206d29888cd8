// The camera's operations that tie the world to the screen: how many world units a pixel
// covers, which world point lies under a pixel, and the gestures built on that (pan, zoom
// toward a point, framing a box). The projection here is the one camera_gl.cpp loads.
#include <algorithm>
#include <cmath>

#include "scene/camera.h"

namespace tessary {

namespace {

constexpr double kPi = 3.14159265358979323846;

double radians(double degrees) {
    return degrees * kPi / 180.0;
}

// Unit length whatever the length, unlike Vector3::normalize, whose 0.0001 guard would
// leave the short eye offsets of a tiny mesh unnormalised. A zero vector stays zero.
Vector3 unit(const Vector3& v) {
    const double len = v.length();
    return len > 0.0 ? v / len : v;
}

// The eye's frame as gluLookAt builds it: forward, right, and the true up.
struct EyeFrame {
    Vector3 forward;
    Vector3 right;
    Vector3 up;
};

EyeFrame eyeFrame(const Camera& c) {
    EyeFrame f;
    f.forward = unit(c.at - c.from);
    f.right = unit(f.forward.cross(c.up));
    f.up = f.right.cross(f.forward);
    return f;
}

}  // namespace

double Camera::halfHeightAtTarget() const {
    return (at - from).length() * std::tan(radians(viewAngle) / 2.0);
}

double Camera::unitsPerPixel() const {
    return viewportHeight > 0.0 ? 2.0 * halfHeightAtTarget() / viewportHeight : 0.0;
}

void Camera::clipRange(double& zNear, double& zFar) const {
    if (orthographic) {
        const double d = (at - from).length();
        zNear = d - farPlane;
        zFar = d + farPlane;
    } else {
        zNear = nearPlane;
        zFar = farPlane;
    }
}

Vector3 Camera::unproject(double x, double y, double depth) const {
    double zNear = 0.0;
    double zFar = 0.0;
    clipRange(zNear, zFar);
    // The depth buffer holds window depth; back to the eye-space distance along the view.
    double z = 0.0;
    if (orthographic) {
        z = zNear + depth * (zFar - zNear);
    } else {
        z = zNear * zFar / (zFar - depth * (zFar - zNear));
    }
    const EyeFrame f = eyeFrame(*this);
    const double xn = viewportWidth > 0.0 ? 2.0 * x / viewportWidth - 1.0 : 0.0;
    const double yn = viewportHeight > 0.0 ? 1.0 - 2.0 * y / viewportHeight : 0.0;
    const double tanHalf = std::tan(radians(viewAngle) / 2.0);
    const double aspectNow = aspectOf(viewportWidth, viewportHeight);
    // Half-extents of the view at depth z: proportional to z in perspective, fixed in parallel.
    const double halfHeight = orthographic ? halfHeightAtTarget() : z * tanHalf;
    const double halfWidth = halfHeight * aspectNow;
    return from + f.forward * z + f.right * (xn * halfWidth) + f.up * (yn * halfHeight);
}

Vector3 Camera::pointAtTargetDepth(double x, double y) const {
    double zNear = 0.0;
    double zFar = 0.0;
    clipRange(zNear, zFar);
    const double d = (at - from).length();
    // The depth value whose eye-space distance is d, for unproject to turn back into d.
    const double depth = orthographic ? (d - zNear) / (zFar - zNear) : zFar * (d - zNear) / (d * (zFar - zNear));
    return unproject(x, y, depth);
}

void Camera::pan(double dx, double dy) {
    const EyeFrame f = eyeFrame(*this);
    const double step = unitsPerPixel();
    // The scene follows the pointer, so the camera goes the other way: left for a drag to
    // the right, up for a drag downward (screen y grows downward).
    const Vector3 move = f.right * (-dx * step) + f.up * (dy * step);
    from = from + move;
    at = at + move;
}

void Camera::zoomToward(const Vector3& pivot, double notches) {
    if (notches == 0.0) {
        return;
    }
    double factor = std::pow(kWheelStep, notches);
    if (factor < 1.0) {
        const double distance = (from - at).length();
        if (distance <= 0.05) {
            return;
        }
        factor = std::max(factor, 0.045 / distance);
    }
    from = pivot + (from - pivot) * factor;
    at = pivot + (at - pivot) * factor;
}

void Camera::frameBox(const Vector3& boxMin, const Vector3& boxMax) {
    viewBox(boxMin, boxMax, from - at, up);
}

void Camera::viewBox(const Vector3& boxMin, const Vector3& boxMax, const Vector3& eyeDirection, const Vector3& newUp) {
    const Vector3 centre = (boxMin + boxMax) * 0.5;
    double radius = (boxMax - boxMin).length() * 0.5;
    if (!(radius > 0.0) || !std::isfinite(radius)) {
        radius = 1.0;
    }
    const double halfVertical = radians(viewAngle) / 2.0;
    const double halfHorizontal = std::atan(std::tan(halfVertical) * aspectOf(viewportWidth, viewportHeight));
    const double halfAngle = std::min(halfVertical, halfHorizontal);
    const double distance = kFitMargin * radius / std::sin(halfAngle);

    Vector3 direction = unit(eyeDirection);
    if (direction.length() == 0.0) {
        direction = Vector3(0.0, 0.0, 1.0);
    }
    at = centre;
    from = centre + direction * distance;
    up = newUp;
    // The sphere lies between distance - radius and distance + radius from the eye.
    nearPlane = std::min(nearPlane, (distance - radius) / 2.0);
    farPlane = std::max(farPlane, distance + radius);
}

}  // namespace tessary
