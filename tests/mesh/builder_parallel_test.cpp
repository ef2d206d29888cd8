// The builder's passes on all cores, on meshes large enough to be split among
// threads: the bucket scan and the general edge index give the same answer, flags, records
// and links for a clean mesh, for each kind of face that changes the flags, and for input
// that only the sequential twin search may decide (an edge named twice). The compact corner
// lists the large readers hand over build the same mesh.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mesh/mesh_builder.h"
#include "mesh/mesh_builder_flat.h"
#include "support/mesh_signature.h"
#include "support/test_support.h"

namespace tessary {
namespace {

// Faces as lists, turned into the builder's pointers when the case is run.
struct Polygons {
    // Three floats a vertex: vertex i starts at coords[3 * i], and the vertex count is always
    // taken as size() / 3.
    std::vector<float> coords;
    std::vector<std::vector<int>> faces;
};

// Vertices go row by row, 261 a row, so (i, j) is 261 * j + i. Cell (i, j) makes faces 2 * (260 *
// j + i) and the one after it; the cases below rely on this numbering when they change a face by
// index.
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
            // The two triangles of a cell run its diagonal in opposite directions, so each names
            // the other's twin.
            p.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            p.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return p;
}

CornerLists cornerListsOf(const Polygons& p) {
    CornerLists lists;
    lists.vertexCount = static_cast<int>(p.coords.size() / 3);
    lists.faceCount = static_cast<int>(p.faces.size());
    lists.coords = LazyArray<float>(p.coords.size());
    std::copy(p.coords.begin(), p.coords.end(), lists.coords.data());
    lists.faceStart = LazyArray<std::uint32_t>(p.faces.size() + 1);
    std::size_t corners = 0;
    for (std::size_t j = 0; j < p.faces.size(); ++j) {
        corners += p.faces[j].size();
        // The running total makes faceStart[j] and faceStart[j + 1] the bounds of face j's
        // corners: two triangles end at 3 and 6, and an empty face repeats the entry before it.
        lists.faceStart[j + 1] = static_cast<std::uint32_t>(corners);
    }
    lists.corners = LazyArray<int>(corners);
    for (std::size_t j = 0; j < p.faces.size(); ++j) {
        std::copy(p.faces[j].begin(), p.faces[j].end(), lists.corners.data() + lists.faceStart[j]);
    }
    return lists;
}

// Lists positions in the mesh's own vertex order, so comparing two results checks the order as
// well as the values.
std::vector<double> positionsOf(const Mesh& mesh) {
    std::vector<double> out;
    for (VertexId v : mesh.vertices()) {
        out.insert(out.end(), {mesh.position(v).x, mesh.position(v).y, mesh.position(v).z});
    }
    return out;
}

// Each case is built three ways: with the edge index forced as the reference, with the default
// search, and from corner lists. All three must agree on refusal, and otherwise on flags and
// links.
TEST(BuilderParallel, BothTwinSearchesGiveTheSameRecordsAndFlags) {
    struct Case {
        const char* name;
        std::function<void(Polygons&)> change;
    };
    const Case cases[] = {
        {"grid as it is", [](Polygons&) {}},
        {"a quad among the triangles",
         [](Polygons& p) {
             // Face 70000 is {35134, 35135, 35396}. With 5 added it no longer names 35396 ->
             // 35134, so the diagonal of face 70001 loses its twin.
             p.faces[70000] = {p.faces[70000][0], p.faces[70000][1], p.faces[70000][2], 5};
         }},
        {"a pentagon after a quad",
         [](Polygons& p) {
             // The grid already names 0 -> 1, 1 -> 2 and 2 -> 3 along its bottom row, so these
             // faces repeat directed edges as well as having four and five corners.
             p.faces.push_back({0, 1, 2, 3});
             p.faces.push_back({10, 11, 12, 13, 14});
         }},
        {"a face naming a vertex twice",
         [](Polygons& p) {
             // Each edge here meets its own reverse inside the same face: 7 -> 500 and 500 -> 7,
             // then 7 -> 900 and 900 -> 7.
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
        {"a vertex of a hundred faces",
         [](Polygons& p) {
             const int hub = static_cast<int>(p.coords.size() / 3);
             p.coords.insert(p.coords.end(), {-1.0f, -1.0f, 1.0f});
             for (int i = 0; i < 100; ++i) {
                 // i + 1 -> i runs against the grid's i -> i + 1, so the fan joins the bottom
                 // boundary, and neighbouring fan faces share their hub edges in opposite
                 // directions.
                 p.faces.push_back({hub, i + 1, i});
             }
         }},
        {"two fans meeting at one vertex",
         [](Polygons& p) {
             const int a = static_cast<int>(p.coords.size() / 3);
             p.coords.insert(p.coords.end(), {-1.0f, 0.0f, 0.0f, -1.0f, 1.0f, 0.0f});
             // Only vertex 0 is shared with the grid, no edge, so the boundary passes it twice.
             p.faces.push_back({0, a, a + 1});
         }},
        {"lone triangles only",
         [](Polygons& p) {
             p.faces.resize(3);
             // Three faces remain, with no vertex in common, so no edge can find a twin among
             // them.
             p.faces[1] = {7, 8, 9};
             p.faces[2] = {10, 11, 12};
         }},
        {"no faces", [](Polygons& p) { p.faces.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Polygons p = largeGrid();
        c.change(p);
        std::vector<int> counts;
        // These point into the face lists, so they are gathered after the case's change, and p
        // must stay untouched until the builds are done.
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
        Mesh fromLists;
        MeshFlags listFlags{};
        CornerLists lists = cornerListsOf(p);
        ASSERT_EQ(buildMeshFromCornerLists(lists, fromLists, listFlags), built);
        // Checked before the early continue, so it covers refused input too.
        EXPECT_EQ(lists.corners.data(), nullptr) << "the lists are freed";
        if (!built) {
            continue;
        }
        EXPECT_EQ(toBits(flags), toBits(referenceFlags));
        EXPECT_EQ(test::linkSignature(mesh), test::linkSignature(reference));
        EXPECT_EQ(toBits(listFlags), toBits(referenceFlags));
        EXPECT_EQ(test::linkSignature(fromLists), test::linkSignature(reference));
        EXPECT_EQ(positionsOf(fromLists), positionsOf(reference));
        // A bad boundary skips only the invariant check; the comparisons with the reference above
        // still apply.
        if (!hasFlag(flags, MeshFlags::BadBoundary)) {
            EXPECT_EQ(checkMeshInvariants(mesh), "");
            EXPECT_EQ(checkMeshInvariants(fromLists), "");
        }
    }
}

}  // namespace
}  // namespace tessary
