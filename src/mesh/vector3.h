#pragma once
// Double-precision 3-vector: positions, normals, sums and camera vectors.
// Files carry 32-bit floats, so the vector converts to and from three floats.

#include <cmath>

namespace tessary {

inline constexpr double kNormalizeGuard = 0.0001;

// The small operations are defined here so that the mesh passes, which call them for every
// record, inline them.
class Vector3 {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Vector3() = default;
    Vector3(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    Vector3(const Vector3&) = default;
    Vector3& operator=(const Vector3&) = default;
    ~Vector3() = default;

    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator*(double s) const { return {s * x, s * y, s * z}; }
    // No guard against s == 0: callers divide only by lengths they checked.
    Vector3 operator/(double s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator*=(double s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector3& o) const { return !(*this == o); }

    void setZero() { x = y = z = 0.0; }
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    double dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vector3 cross(const Vector3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }

    // Scales to unit length only when the length exceeds 0.0001; shorter vectors stay as they are.
    void normalize() { normalizeAndLength(); }
    // As normalize(), returning the length measured before dividing.
    double normalizeAndLength() {
        const double len = length();
        if (len > kNormalizeGuard) {
            x /= len;
            y /= len;
            z /= len;
        }
        return len;
    }

    void toFloats(float out[3]) const {
        out[0] = static_cast<float>(x);
        out[1] = static_cast<float>(y);
        out[2] = static_cast<float>(z);
    }
    void fromFloats(const float in[3]) {
        x = in[0];
        y = in[1];
        z = in[2];
    }

    // Rotations by an angle in degrees (right-hand rule).
    void rotateZ(double degrees);
    void rotateAboutAxis(const Vector3& axis, double degrees);

    Vector3 lerp(const Vector3& other, double t) const;
};

inline Vector3 operator*(double s, const Vector3& v) {
    return v * s;
}

// The degree-to-radian factor is computed from a truncated pi on purpose: rotations must match
// the reference results bit for bit.
inline constexpr double kDegreesToRadians = 3.14159265358979 / 180.0;

}  // namespace tessary
