// The picture's arrays and its stand-in, without GL: which side of a closed mesh is hidden,
// the wireframe's lines, the quads' split, the vertices the faces share, the mesh's own
// colours, a cancel, and the stand-in's budget and colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <vector>

#include "mesh/mesh_builder.h"
#include "mesh/mesh_validation.h"
#include "scene/model_arrays.h"
#include "scene/model_stand_in.h"

namespace tessary {
namespace {

struct Polygons {
    std::vector<float> xyz;
    std::vector<std::vector<int>> faces;
};

Mesh build(const Polygons& p) {
    std::vector<int> counts;
    std::vector<const int*> corners;
    for (const auto& f : p.faces) {
        counts.push_back(static_cast<int>(f.size()));
        corners.push_back(f.data());
    }
    Mesh mesh;
    MeshFlags flags = MeshFlags::None;
    EXPECT_TRUE(buildMeshFromPolygons(static_cast<int>(p.xyz.size() / 3), p.xyz.data(),
                                      static_cast<int>(p.faces.size()), counts.data(), corners.data(), 3, mesh, flags));
    mesh.updateGeometry(!hasFlag(flags, MeshFlags::BadBoundary));
    EXPECT_EQ(checkMeshInvariants(mesh), "");
    return mesh;
}

// The cube -1..1 of outward quads; shifted by `dx`, optionally wound inward, missing its
// last face when open.
Polygons cube(float dx = 0.0f, bool inward = false, bool open = false) {
    Polygons p;
    for (int i = 0; i < 8; ++i) {
        p.xyz.insert(p.xyz.end(),
                     {((i & 1) != 0 ? 1.0f : -1.0f) + dx, (i & 2) != 0 ? 1.0f : -1.0f, (i & 4) != 0 ? 1.0f : -1.0f});
    }
    p.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    if (inward) {
        for (auto& f : p.faces) {
            std::reverse(f.begin(), f.end());
        }
    }
    if (open) {
        p.faces.pop_back();
    }
    return p;
}

Polygons merged(const Polygons& a, const Polygons& b) {
    Polygons p = a;
    const int shift = static_cast<int>(a.xyz.size() / 3);
    p.xyz.insert(p.xyz.end(), b.xyz.begin(), b.xyz.end());
    for (auto f : b.faces) {
        for (int& v : f) {
            v += shift;
        }
        p.faces.push_back(f);
    }
    return p;
}

// A torus of rings x sides quads split into triangles.
Polygons torus(int rings, int sides) {
    Polygons p;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < sides; ++j) {
            const double u = 2 * pi * i / rings, v = 2 * pi * j / sides;
            p.xyz.insert(p.xyz.end(), {static_cast<float>((1 + 0.4 * std::cos(v)) * std::cos(u)),
                                       static_cast<float>((1 + 0.4 * std::cos(v)) * std::sin(u)),
                                       static_cast<float>(0.4 * std::sin(v))});
        }
    }
    auto at = [&](int i, int j) { return (i % rings) * sides + (j % sides); };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < sides; ++j) {
            p.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            p.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return p;
}

Polygons withoutLastFace(Polygons p) {
    p.faces.pop_back();
    return p;
}

std::shared_ptr<const MeshArrays> arraysOf(const Mesh& mesh, MeshKind kind, std::uint32_t flags) {
    return buildMeshArrays(mesh, kind, flags, noProgress());
}

TEST(MeshArrays, HiddenSideOnlyForClosedMeshesOrientedOneWay) {
    struct Case {
        const char* name;
        Polygons polygons;
        MeshKind kind;
        HiddenSide expected;
    };
    const Case cases[] = {
        {"outward cube", cube(), MeshKind::Quads, HiddenSide::Back},
        {"inward cube", cube(0, true), MeshKind::Quads, HiddenSide::Front},
        {"open cube", cube(0, false, true), MeshKind::Quads, HiddenSide::None},
        {"two outward cubes", merged(cube(), cube(3)), MeshKind::Quads, HiddenSide::Back},
        {"one cube each way", merged(cube(), cube(3, true)), MeshKind::Quads, HiddenSide::None},
        // Drawn with three corners, every quad leaves a hole.
        {"quads drawn as triangles", cube(), MeshKind::Triangles, HiddenSide::None},
        {"cube as polygons", cube(), MeshKind::Polygons, HiddenSide::Back},
        // Large enough that every walk is split among the cores.
        {"large torus", torus(300, 200), MeshKind::Triangles, HiddenSide::Back},
        {"large torus and an inward cube", merged(torus(300, 200), cube(3, true)), MeshKind::Quads, HiddenSide::None},
        {"large torus and an outward cube", merged(torus(300, 200), cube(3)), MeshKind::Quads, HiddenSide::Back},
        {"large torus with a hole", withoutLastFace(torus(300, 200)), MeshKind::Triangles, HiddenSide::None},
    };
    for (const Case& c : cases) {
        const Mesh mesh = build(c.polygons);
        EXPECT_EQ(arraysOf(mesh, c.kind, ShowFaces | FlatShading)->hiddenSide, c.expected) << c.name;
    }
}

// The mesh vertex (by its place in `p`) at each end of the wireframe's lines, or at each
// corner of the faces pass's triangles.
std::vector<int> vertexNumbers(const MeshArrays& arrays, const DrawArray<std::uint32_t>& indices, const Polygons& p) {
    std::vector<int> out;
    for (std::uint32_t i : indices) {
        const float* at = &arrays.positions[std::size_t{i} * 3];
        int found = -1;
        for (std::size_t v = 0; v * 3 < p.xyz.size(); ++v) {
            if (p.xyz[v * 3] == at[0] && p.xyz[v * 3 + 1] == at[1] && p.xyz[v * 3 + 2] == at[2]) {
                found = static_cast<int>(v);
            }
        }
        out.push_back(found);
    }
    return out;
}

TEST(MeshArrays, WireframeDrawsEveryFaceOutlineAsDrawn) {
    // Two triangles on one edge, and a quad of a triangle mesh, which its drawing closes early.
    const Polygons pairShape{{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {{0, 1, 2}, {0, 2, 3}}};
    const Mesh pair = build(pairShape);
    const auto lines = arraysOf(pair, MeshKind::Triangles, ShowWireframe);
    // Newest face first; the shared edge drawn once by each face, each its own way.
    EXPECT_EQ(vertexNumbers(*lines, lines->edges, pairShape), (std::vector<int>{0, 2, 2, 3, 3, 0, 0, 1, 1, 2, 2, 0}));
    EXPECT_TRUE(lines->normals.empty());
    const auto flat = arraysOf(pair, MeshKind::Triangles, ShowWireframe | ShowFaces | FlatShading);
    EXPECT_EQ(vertexNumbers(*flat, flat->edges, pairShape), vertexNumbers(*lines, lines->edges, pairShape));

    const Polygons quadShape{{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {{0, 1, 2, 3}}};
    const Mesh quad = build(quadShape);
    const auto asTriangle = arraysOf(quad, MeshKind::Triangles, ShowWireframe);
    EXPECT_EQ(vertexNumbers(*asTriangle, asTriangle->edges, quadShape), (std::vector<int>{0, 1, 1, 2, 2, 0}));
    const auto asQuad = arraysOf(quad, MeshKind::Quads, ShowWireframe);
    EXPECT_EQ(vertexNumbers(*asQuad, asQuad->edges, quadShape), (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 0}));
    // A triangle of a quad mesh repeats its first corner; its outline has three lines.
    const Polygons triangleShape{{0, 0, 0, 1, 0, 0, 1, 1, 0}, {{0, 1, 2}}};
    const Mesh triangle = build(triangleShape);
    for (std::uint32_t shading : {0u, std::uint32_t{FlatShading}}) {
        const auto padded = arraysOf(triangle, MeshKind::Quads, ShowWireframe | ShowFaces | shading);
        EXPECT_EQ(vertexNumbers(*padded, padded->edges, triangleShape), (std::vector<int>{0, 1, 1, 2, 2, 0}));
        // Quads are split as a list splits them, keeping the last corner in both halves.
        EXPECT_EQ(vertexNumbers(*padded, padded->triangles, triangleShape), (std::vector<int>{0, 1, 0, 1, 2, 0}));
    }
    const auto split = arraysOf(quad, MeshKind::Quads, ShowFaces);
    EXPECT_EQ(vertexNumbers(*split, split->triangles, quadShape), (std::vector<int>{0, 1, 3, 1, 2, 3}));
}

// The 3 floats of `values` at each index, in turn: what GL reads corner by corner.
template <typename Indices>
std::vector<float> gathered(const DrawArray<float>& values, const Indices& indices) {
    std::vector<float> out;
    for (std::uint32_t i : indices) {
        out.insert(out.end(), values.begin() + std::ptrdiff_t{i} * 3, values.begin() + std::ptrdiff_t{i} * 3 + 3);
    }
    return out;
}

// The vertex of every corner of the faces pass in drawing order.
std::vector<std::uint32_t> drawnCorners(const MeshArrays& arrays) {
    if (!arrays.triangles.empty()) {
        return {arrays.triangles.begin(), arrays.triangles.end()};
    }
    std::vector<std::uint32_t> all(arrays.vertexCount());
    std::iota(all.begin(), all.end(), 0U);
    return all;
}

// Faces sharing their vertices draw what a vertex per corner draws: every corner at the same
// point, with the same normal wherever GL reads one (every corner when smooth, the last of
// each triangle when flat), and the same lines, from far fewer vertices.
TEST(MeshArrays, SharedVerticesDrawWhatAVertexPerCornerDraws) {
    struct Case {
        const char* name;
        Polygons polygons;
        MeshKind kind;
        std::uint32_t flags;
    };
    Polygons quadsAndTriangle = cube();
    quadsAndTriangle.xyz.insert(quadsAndTriangle.xyz.end(), {3, 0, 0, 4, 0, 0, 4, 1, 0});
    quadsAndTriangle.faces.push_back({8, 9, 10});
    const std::uint32_t wire = ShowWireframe;
    for (const Case& c : {
             Case{"triangles flat", torus(12, 8), MeshKind::Triangles, ShowFaces | FlatShading | wire},
             Case{"triangles smooth", torus(12, 8), MeshKind::Triangles, ShowFaces | wire},
             Case{"quads flat, a triangle among them", quadsAndTriangle, MeshKind::Quads,
                  ShowFaces | FlatShading | wire},
             Case{"quads smooth", quadsAndTriangle, MeshKind::Quads, ShowFaces | wire},
             Case{"quads drawn as triangles", cube(), MeshKind::Triangles, ShowFaces | FlatShading | wire},
         }) {
        SCOPED_TRACE(c.name);
        Mesh mesh = build(c.polygons);
        const auto shared = arraysOf(mesh, c.kind, c.flags);
        // Colours of its own give every corner a vertex of its own.
        mesh.setVertexColors(std::vector<Rgba>(mesh.vertexRecordCount(), Rgba{9, 9, 9, 255}));
        const auto perCorner = arraysOf(mesh, c.kind, c.flags | ShowColors);
        ASSERT_FALSE(perCorner->colors.empty());
        ASSERT_FALSE(shared->triangles.empty());
        const bool flat = (c.flags & FlatShading) != 0;
        EXPECT_LE(shared->vertexCount(),
                  flat ? shared->faceCount + mesh.vertexCount() : static_cast<std::size_t>(mesh.vertexCount()));

        const std::vector<std::uint32_t> corners = drawnCorners(*shared);
        const std::vector<std::uint32_t> expectedCorners = drawnCorners(*perCorner);
        ASSERT_EQ(corners.size(), expectedCorners.size());
        EXPECT_EQ(gathered(shared->positions, corners), gathered(perCorner->positions, expectedCorners));
        const std::vector<float> normals = gathered(shared->normals, corners);
        const std::vector<float> expectedNormals = gathered(perCorner->normals, expectedCorners);
        for (std::size_t k = 0; k < corners.size(); ++k) {
            if (!flat || k % 3 == 2) {
                for (std::size_t i = 0; i < 3; ++i) {
                    ASSERT_EQ(normals[k * 3 + i], expectedNormals[k * 3 + i]) << k;
                }
            }
        }
        EXPECT_EQ(gathered(shared->positions, shared->edges), gathered(perCorner->positions, perCorner->edges));
    }
}

// A byte for a coordinate or normal component's sign, so that a colour tells where it belongs.
std::uint8_t signByte(float v) {
    return v > 0.0f ? 200 : 10;
}

// The cube with vertex colours from the corner's position and face colours from the face's
// normal, either or both.
Mesh paintedCube(bool vertexColors, bool faceColors) {
    Mesh mesh = build(cube());
    if (vertexColors) {
        std::vector<Rgba> colors(mesh.vertexRecordCount());
        for (VertexId v : mesh.vertices()) {
            const Vector3& p = mesh.position(v);
            colors[v.index()] = {signByte(float(p.x)), signByte(float(p.y)), signByte(float(p.z)), 255};
        }
        mesh.setVertexColors(std::move(colors));
    }
    if (faceColors) {
        std::vector<Rgba> colors(mesh.faceRecordCount());
        for (FaceId f : mesh.faces()) {
            const Vector3& n = mesh.normal(f);
            colors[f.index()] = {signByte(float(n.x)), signByte(float(n.y)), signByte(float(n.z)), 128};
        }
        mesh.setFaceColors(std::move(colors));
    }
    return mesh;
}

TEST(MeshArrays, ColoursEveryCornerFromTheFacesOrTheVertices) {
    struct Case {
        const char* name;
        bool vertexColors, faceColors;
        std::uint32_t flags;
        ColorSource expected;
    };
    const std::uint32_t shown = ShowFaces | FlatShading | ShowColors;
    for (const Case& c : {
             Case{"vertex colours", true, false, shown, ColorSource::Vertices},
             Case{"face colours", false, true, shown, ColorSource::Faces},
             Case{"both: the faces' win", true, true, shown, ColorSource::Faces},
             Case{"smooth shading", true, false, ShowFaces | ShowColors, ColorSource::Vertices},
             Case{"no colours", false, false, shown, ColorSource::None},
             Case{"colours off", true, true, ShowFaces | FlatShading, ColorSource::None},
             Case{"wireframe alone", true, true, ShowWireframe | ShowColors, ColorSource::None},
         }) {
        SCOPED_TRACE(c.name);
        const Mesh mesh = paintedCube(c.vertexColors, c.faceColors);
        const auto arrays = arraysOf(mesh, MeshKind::Quads, c.flags);
        ASSERT_EQ(arrays->colorSource, c.expected);
        if (c.expected == ColorSource::None) {
            EXPECT_TRUE(arrays->colors.empty());
            continue;
        }
        ASSERT_EQ(arrays->colors.size(), arrays->vertexCount() * 4);
        // Each corner's colour is the one of its own vertex or face, wherever it was drawn.
        const DrawArray<float>& source = c.expected == ColorSource::Vertices ? arrays->positions : arrays->normals;
        const std::uint8_t alpha = c.expected == ColorSource::Vertices ? 255 : 128;
        const bool flatNormals = (c.flags & FlatShading) != 0;
        if (c.expected == ColorSource::Faces) {
            ASSERT_TRUE(flatNormals);
        }
        for (std::size_t k = 0; k < arrays->vertexCount(); ++k) {
            for (std::size_t i = 0; i < 3; ++i) {
                ASSERT_EQ(arrays->colors[k * 4 + i], signByte(source[k * 3 + i])) << k;
            }
            ASSERT_EQ(arrays->colors[k * 4 + 3], alpha);
        }
    }
}

TEST(MeshArrays, CancelStopsTheFill) {
    class Cancelled final : public Progress {
    protected:
        void onProgress(double) override {}
    } progress;
    progress.requestCancel();
    const Mesh mesh = build(torus(8, 6));
    EXPECT_THROW(buildMeshArrays(mesh, MeshKind::Triangles, ShowFaces, progress), OperationCancelled);
}

TEST(StandIn, KeepsToItsBudgetWithTheFullPicturesPasses) {
    const Mesh mesh = build(torus(160, 80));  // 25,600 faces
    const std::atomic<bool> go{false};
    for (std::uint32_t flags : {ShowFaces | FlatShading, ShowFaces | ShowWireframe, ShowFaces | ShowPoints}) {
        const auto full = arraysOf(mesh, MeshKind::Triangles, flags);
        const auto standIn = buildStandIn(*full, (flags & FlatShading) != 0, 2000, go);
        ASSERT_NE(standIn, nullptr);
        EXPECT_LE(standIn->faceCount, 2000u);
        EXPECT_GE(standIn->faceCount, 500u);  // a torus, not a few stray triangles
        EXPECT_EQ(standIn->kind, MeshKind::Triangles);
        EXPECT_EQ(standIn->normals.size(), standIn->faceCount * 9);
        EXPECT_EQ(standIn->edges.empty(), (flags & ShowWireframe) == 0);
        EXPECT_EQ(standIn->points.empty(), (flags & ShowPoints) == 0);
        for (std::uint32_t corner : standIn->edges) {
            ASSERT_LT(corner, standIn->vertexCount());
        }
        // Every corner is a mean of the mesh's own corners: within the torus' box.
        for (std::size_t i = 0; i < standIn->positions.size(); ++i) {
            EXPECT_LE(std::abs(standIn->positions[i]), 1.41f);
        }
    }
}

// The stand-in's cells take the mean colour of their corners, which blends across its faces.
TEST(StandIn, KeepsTheColoursOfTheCornersItGathers) {
    Mesh mesh = build(torus(160, 80));
    std::vector<Rgba> colors(mesh.vertexRecordCount());
    for (VertexId v : mesh.vertices()) {
        colors[v.index()] = mesh.position(v).z > 0.0 ? Rgba{250, 0, 0, 255} : Rgba{0, 0, 250, 255};
    }
    mesh.setVertexColors(std::move(colors));
    const std::atomic<bool> go{false};
    const auto full = arraysOf(mesh, MeshKind::Triangles, ShowFaces | ShowColors);
    const auto standIn = buildStandIn(*full, false, 2000, go);
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->colorSource, ColorSource::Vertices);
    ASSERT_EQ(standIn->colors.size(), standIn->faceCount * 12);
    for (std::size_t k = 0; k < standIn->faceCount * 3; ++k) {
        const std::uint8_t* c = &standIn->colors[k * 4];
        EXPECT_NEAR(c[0] + c[2], 250, 1) << k;  // a mean of the two colours, each channel rounded
        EXPECT_EQ(c[1], 0);
        EXPECT_EQ(c[3], 255);
        const float z = standIn->positions[k * 3 + 2];
        if (std::abs(z) > 0.2f) {
            EXPECT_EQ(c[0], z > 0 ? 250 : 0) << k;  // far from the seam, a cell of one colour
        }
    }
    EXPECT_TRUE(buildStandIn(*arraysOf(mesh, MeshKind::Triangles, ShowFaces), false, 2000, go)->colors.empty());
}

TEST(StandIn, NoneWithinTheBudgetOrWhenStopped) {
    const Mesh mesh = build(torus(40, 20));  // 1,600 faces
    const auto full = arraysOf(mesh, MeshKind::Triangles, ShowFaces);
    const std::atomic<bool> go{false};
    const std::atomic<bool> stop{true};
    EXPECT_EQ(buildStandIn(*full, false, 1600, go), nullptr);
    EXPECT_NE(buildStandIn(*full, false, 400, go), nullptr);
    EXPECT_EQ(buildStandIn(*full, false, 400, stop), nullptr);
}

}  // namespace
}  // namespace tessary
