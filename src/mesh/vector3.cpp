#include "mesh/vector3.h"

#include <cmath>

namespace tessary {

double Vector3::length() const { return std::sqrt(x * x + y * y + z * z); }

Vector3 Vector3::cross(const Vector3& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
}

void Vector3::normalize() { normalizeAndLength(); }

double Vector3::normalizeAndLength() {
    const double len = length();
    if (len > kNormalizeGuard) {
        x /= len;
        y /= len;
        z /= len;
    }
    return len;
}

void Vector3::toFloats(float out[3]) const {
    out[0] = static_cast<float>(x);
    out[1] = static_cast<float>(y);
    out[2] = static_cast<float>(z);
}

void Vector3::fromFloats(const float in[3]) {
    x = in[0];
    y = in[1];
    z = in[2];
}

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
