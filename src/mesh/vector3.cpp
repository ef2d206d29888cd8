#include "mesh/vector3.h"

#include <cmath>

namespace tessary {

void Vector3::rotateZ(double degrees) {
    const double a = degrees * kDegreesToRadians;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double ox = x;
    const double oy = y;
    x = c * ox - s * oy;
    y = c * oy + s * ox;
}

void Vector3::rotateAboutAxis(const Vector3& axis, double degrees) {
    const Vector3 a = axis / axis.length();
    if (length() == std::fabs(dot(a))) {
        return;  // parallel to the axis (or zero): nothing turns
    }
    if (axis.x == 0.0 && axis.y == 0.0) {
        // Rotation about Z also when the axis points down -Z; callers rely on this quirk.
        Vector3 copy = *this;
        copy.rotateZ(degrees);
        *this = copy;
        return;
    }
    Vector3 u = cross(axis);
    u.normalize();
    const Vector3 w = a.cross(u);
    Vector3 q(u.dot(*this), w.dot(*this), a.dot(*this));
    q.rotateZ(degrees);
    x = a.x * q.z + w.x * q.y + u.x * q.x;
    y = a.y * q.z + w.y * q.y + u.y * q.x;
    z = a.z * q.z + w.z * q.y + u.z * q.x;
}

Vector3 Vector3::lerp(const Vector3& o, double t) const {
    return {(1.0 - t) * x + t * o.x, (1.0 - t) * y + t * o.y, (1.0 - t) * z + t * o.z};
}

}  // namespace tessary
