#pragma once
// The quadric error metric of decimation: a symmetric 3x3 matrix A, a vector b and a
// constant c, whose value at v is vᵀAv + 2 b·v + c. A plane quadric measures the squared
// distance from one plane; sums of them measure the squared distances from all their
// planes, so a vertex's quadric tells how far a point strays from the surface around it.
//
// Planes carry no weight (no face area): every plane counts once. All arithmetic is in
// double precision, and the operation order below is fixed because decimation results are
// compared bit for bit.

#include "mesh/vector3.h"

namespace tessary {

class Quadric {
public:
    // Upper triangle of A in the order xx, xy, xz, yy, yz, zz.
    double a[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    Vector3 b;
    double c = 0.0;

    Quadric() = default;
    Quadric(const Quadric&) = default;
    Quadric& operator=(const Quadric&) = default;
    ~Quadric() = default;

    // The squared distance from the plane through `point` with the unit normal `normal`.
    static Quadric fromPlane(const Vector3& normal, const Vector3& point);

    // Componentwise sums. Inline, like evaluate(): decimation calls them for every edge
    // around a vertex after every collapse there.
    Quadric& operator+=(const Quadric& other) {
        for (int i = 0; i < 6; ++i) {
            a[i] += other.a[i];
        }
        b += other.b;
        c += other.c;
        return *this;
    }
    Quadric operator+(const Quadric& other) const {
        Quadric sum = *this;
        sum += other;
        return sum;
    }

    // Q(v): w = A·v row by row, then (b·v doubled) + v·w + c.
    double evaluate(const Vector3& v) const {
        const Vector3 w(a[0] * v.x + a[1] * v.y + a[2] * v.z,  //
                        a[1] * v.x + a[3] * v.y + a[4] * v.z,  //
                        a[2] * v.x + a[4] * v.y + a[5] * v.z);
        const double m = v.dot(w);
        const double o = b.dot(v);
        return (o + o) + m + c;
    }
};

}  // namespace tessary
