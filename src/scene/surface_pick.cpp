#include "scene/surface_pick.h"

#include <cmath>
#include <limits>

namespace tessary {

namespace {

// Where the line origin + t * direction meets triangle (a, b, c), from either side; t along
// the line, or none. Barycentric coordinates may fall a hair outside, so that a ray through
// an edge shared by two triangles meets at least one of them.
std::optional<double> lineMeetsTriangle(const Vector3& origin, const Vector3& direction, const Vector3& a,
                                        const Vector3& b, const Vector3& c) {
    constexpr double kEdgeSlack = 1e-9;
    const Vector3 ab = b - a;
    const Vector3 ac = c - a;
    const Vector3 p = direction.cross(ac);
    const double det = ab.dot(p);
    if (std::fabs(det) < std::numeric_limits<double>::min()) {
        return std::nullopt;  // parallel to the triangle, or a degenerate one
    }
    const Vector3 s = origin - a;
    const double u = s.dot(p) / det;
    if (u < -kEdgeSlack || u > 1.0 + kEdgeSlack) {
        return std::nullopt;
    }
    const Vector3 q = s.cross(ab);
    const double v = direction.dot(q) / det;
    if (v < -kEdgeSlack || u + v > 1.0 + kEdgeSlack) {
        return std::nullopt;
    }
    return ac.dot(q) / det;
}

}  // namespace

std::optional<SurfacePick> pickSurface(const Mesh& mesh, const Vector3& rayNear, const Vector3& rayFar,
                                       const Vector3& surfacePoint) {
    const Vector3 direction = rayFar - rayNear;
    std::optional<SurfacePick> best;
    double bestGap = std::numeric_limits<double>::infinity();
    for (const FaceId f : mesh.faces()) {
        const HalfEdgeId first = mesh.halfEdge(f);
        const Vector3& a = mesh.position(mesh.origin(first));
        HalfEdgeId h = mesh.next(first);
        for (HalfEdgeId n = mesh.next(h); n != first; h = n, n = mesh.next(n)) {
            const auto t =
                lineMeetsTriangle(rayNear, direction, a, mesh.position(mesh.origin(h)), mesh.position(mesh.origin(n)));
            if (!t) {
                continue;
            }
            const Vector3 hit = rayNear + direction * *t;
            const double gap = (hit - surfacePoint).length();
            if (gap < bestGap) {
                bestGap = gap;
                best = SurfacePick{f, VertexId(), hit};
            }
        }
    }
    if (best) {
        double nearest = std::numeric_limits<double>::infinity();
        for (const HalfEdgeId h : mesh.faceLoop(best->face)) {
            const double d = (mesh.position(mesh.origin(h)) - best->point).length();
            if (d < nearest) {
                nearest = d;
                best->vertex = mesh.origin(h);
            }
        }
    }
    return best;
}

}  // namespace tessary
