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
    virtual ~Quadric() = default;

    // The squared distance from the plane through `point` with the unit normal `normal`.
    static Quadric fromPlane(const Vector3& normal, const Vector3& point);

    // Componentwise sums.
    Quadric& operator+=(const Quadric& other);
    Quadric operator+(const Quadric& other) const;

    // Q(v): w = A·v row by row, then (b·v doubled) + v·w + c.
    double evaluate(const Vector3& v) const;
};

}  // namespace tessary
