// The builder's passes on all cores, on meshes large enough to be split among
// threads: the bucket scan and the general edge index give the same answer, flags, records
// and links for a clean mesh, for each kind of face that changes the flags, and for input
// that only the sequential twin search may decide (an edge named twice).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mesh/mesh_builder.h"
#include "support/mesh_signature.h"
#include "support/test_support.h"

namespace tessary {
namespace {

// Faces as lists, turned into the builder's pointers when the case is run.
struct Polygons {
    std::vector<float> coords;
    std::vector<std::vector<int>> faces;
};

Polygons largeGrid() {
    const int n = 260;  // 135,200 triangles with a boundary
    Polygons p;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            p.coords.insert(p.coords.end(), {static_cast<float>(i), static_cast<float>(j), 0.0f});
        }
    }
    auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            p.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            p.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return p;
}

TEST(BuilderParallel, BothTwinSearchesGiveTheSameRecordsAndFlags) {
    struct Case {
        const char* name;
        std::function<void(Polygons&)> change;
    };
    const Case cases[] = {
        {"grid as it is", [](Polygons&) {}},
        {"a quad among the triangles",
         [](Polygons& p) {
             p.faces[70000] = {p.faces[70000][0], p.faces[70000][1], p.faces[70000][2], 5};
         }},
        {"a pentagon after a quad",
         [](Polygons& p) {
             p.faces.push_back({0, 1, 2, 3});
             p.faces.push_back({10, 11, 12, 13, 14});
         }},
        {"a face naming a vertex twice",
         [](Polygons& p) {
             p.faces.push_back({7, 500, 7, 900});
         }},
        {"a face of two corners",
         [](Polygons& p) {
             p.faces.push_back({100, 101});
         }},
        {"an edge named twice", [](Polygons& p) { p.faces.push_back(p.faces[50000]); }},
        {"a vertex no face uses",
         [](Polygons& p) {
             p.coords.insert(p.coords.end(), {5.0f, 5.0f, 5.0f});
         }},
        {"a vertex index out of range", [](Polygons& p) { p.faces[90000][1] = static_cast<int>(p.coords.size()); }},
        {"a face of no corners", [](Polygons& p) { p.faces[3].clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Polygons p = largeGrid();
        c.change(p);
        std::vector<int> counts;
        std::vector<const int*> indices;
        for (const std::vector<int>& f : p.faces) {
            counts.push_back(static_cast<int>(f.size()));
            indices.push_back(f.data());
        }
        const int vertices = static_cast<int>(p.coords.size() / 3);
        const int faces = static_cast<int>(counts.size());
        Mesh reference;
        MeshFlags referenceFlags{};
        const bool built = buildMeshFromPolygons(vertices, p.coords.data(), faces, counts.data(), indices.data(), 3,
                                                 reference, referenceFlags, TwinSearch::EdgeIndex);
        Mesh mesh;
        MeshFlags flags{};
        ASSERT_EQ(
            buildMeshFromPolygons(vertices, p.coords.data(), faces, counts.data(), indices.data(), 3, mesh, flags),
            built);
        if (!built) {
            continue;
        }
        EXPECT_EQ(toBits(flags), toBits(referenceFlags));
        EXPECT_EQ(test::linkSignature(mesh), test::linkSignature(reference));
        if (!hasFlag(flags, MeshFlags::BadBoundary)) {
            EXPECT_EQ(checkMeshInvariants(mesh), "");
        }
    }
}

}  // namespace
}  // namespace tessary
