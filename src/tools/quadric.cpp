/*
 * Expands (n·v + d)², where d = -n·point, into the quadric's terms: A is n·nᵀ, b is d·n and c is
 * d².
 */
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

}  // namespace tessary
