#include "tools/quadric.h"

namespace tessary {

Quadric Quadric::fromPlane(const Vector3& normal, const Vector3& point) {
    const double d = -normal.dot(point);
    Quadric q;
    q.a[0] = normal.x * normal.x;
    q.a[1] = normal.x * normal.y;
    q.a[2] = normal.z * normal.x;
    q.a[3] = normal.y * normal.y;
    q.a[4] = normal.z * normal.y;
    q.a[5] = normal.z * normal.z;
    q.b = normal * d;
    q.c = d * d;
    return q;
}

Quadric& Quadric::operator+=(const Quadric& other) {
    for (int i = 0; i < 6; ++i) {
        a[i] += other.a[i];
    }
    b += other.b;
    c += other.c;
    return *this;
}

Quadric Quadric::operator+(const Quadric& other) const {
    Quadric sum = *this;
    sum += other;
    return sum;
}

double Quadric::evaluate(const Vector3& v) const {
    const Vector3 w(a[0] * v.x + a[1] * v.y + a[2] * v.z,  //
                    a[1] * v.x + a[3] * v.y + a[4] * v.z,  //
                    a[2] * v.x + a[4] * v.y + a[5] * v.z);
    const double m = v.dot(w);
    const double o = b.dot(v);
    return (o + o) + m + c;
}

}  // namespace tessary
