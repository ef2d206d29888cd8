#pragma once
// Meshes the render tests draw: a closed torus of triangles or quads, and the mesh of any
// such polygons with its derived geometry.
#include <QTest>
#include <cmath>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/mesh_builder.h"

namespace tessary::test {

struct Polygons {
    std::vector<float> xyz;
    std::vector<std::vector<int>> faces;
};

// A closed torus around the z axis (radii 0.8 and about 0.35), rings x sides quads, each in
// two triangles when asked; its tube a little uneven so that neighbouring normals differ.
inline Polygons torus(int rings, int sides, bool triangles) {
    Polygons p;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < sides; ++j) {
            const double u = 2 * pi * i / rings;
            const double v = 2 * pi * j / sides;
            const double r = 0.35 + 0.04 * std::sin(3 * u + 2 * v);
            p.xyz.push_back(static_cast<float>((0.8 + r * std::cos(v)) * std::cos(u)));
            p.xyz.push_back(static_cast<float>((0.8 + r * std::cos(v)) * std::sin(u)));
            p.xyz.push_back(static_cast<float>(r * std::sin(v)));
        }
    }
    auto at = [&](int i, int j) { return (i % rings) * sides + (j % sides); };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < sides; ++j) {
            const int a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            if (triangles) {
                p.faces.push_back({a, b, c});
                p.faces.push_back({a, c, d});
            } else {
                p.faces.push_back({a, b, c, d});
            }
        }
    }
    return p;
}

// The mesh of the polygons, with its derived geometry.
inline void build(const Polygons& p, Mesh& built) {
    std::vector<int> counts;
    std::vector<const int*> corners;
    for (const auto& f : p.faces) {
        counts.push_back(static_cast<int>(f.size()));
        corners.push_back(f.data());
    }
    const int vertices = static_cast<int>(p.xyz.size() / 3);
    const int faces = static_cast<int>(p.faces.size());
    MeshFlags flags = MeshFlags::None;
    QVERIFY(buildMeshFromPolygons(vertices, p.xyz.data(), faces, counts.data(), corners.data(), 3, built, flags));
    built.updateGeometry(!hasFlag(flags, MeshFlags::BadBoundary));
}

}  // namespace tessary::test
