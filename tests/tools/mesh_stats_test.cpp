// The topology of a mesh read two ways, and where its problems are.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mesh/mesh_builder.h"
#include "tools/mesh_stats.h"
#include "tools_test_support.h"

namespace tessary {
namespace {

Mesh buildMesh(const std::vector<float>& coords, const std::vector<std::vector<int>>& faces, MeshFlags& flags) {
    std::vector<int> counts;
    std::vector<const int*> indices;
    for (const auto& f : faces) {
        counts.push_back(static_cast<int>(f.size()));
        indices.push_back(f.data());
    }
    Mesh mesh;
    EXPECT_TRUE(buildMeshFromPolygons(static_cast<int>(coords.size() / 3), coords.data(),
                                      static_cast<int>(faces.size()), counts.data(), indices.data(), 3, mesh, flags));
    return mesh;
}

using Edge = std::pair<std::uint32_t, std::uint32_t>;

Edge edge(std::uint32_t a, std::uint32_t b) {
    return {std::min(a, b), std::max(a, b)};
}

std::vector<Edge> sortedEnds(const std::vector<std::pair<VertexId, VertexId>>& edges) {
    std::vector<Edge> out;
    for (const auto& e : edges) {
        out.push_back(edge(e.first.index(), e.second.index()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// On a mesh the builder linked cleanly the polygons as read tell the same story as the twins.
TEST(MeshStats, PolygonsAndTwinsAgreeOnRegularMeshes) {
    for (const char* name : {"holes.off", "handle.off", "gv-cube.off", "mesh_with_border.off", "gv-dodec.off"}) {
        Mesh mesh;
        MeshFlags flags{};
        ASSERT_TRUE(test::readSharedMesh(name, mesh, flags)) << name;
        ASSERT_FALSE(hasFlag(flags, MeshFlags::BadBoundary)) << name;
        const auto twins = meshStatsLines(computeMeshStats(mesh, EdgeSource::Twins));
        const auto polygons = meshStatsLines(computeMeshStats(mesh, EdgeSource::Polygons));
        EXPECT_EQ(twins, polygons) << name;
    }
}

// Three triangles on the edge 0-1, a fourth hanging from vertex 1 by a corner, and a pair
// of triangles that run the same way along the edge 5-6.
TEST(MeshStats, ProblemsNameTheirEdgesAndVertices) {
    MeshFlags flags{};
    const Mesh mesh = buildMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,  1, 0, -1, 0,  // 0..4
                                 5, 0, 0, 6, 0, 0, 5, 1, 0, 5, -1, 0,            // 5..8
                                 2, 0, 0, 2, 1, 0},                              // 9..10
                                {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}, {5, 6, 7}, {5, 6, 8}, {1, 9, 10}}, flags);
    ASSERT_TRUE(hasFlag(flags, MeshFlags::BadBoundary));
    const MeshProblems p = findMeshProblems(mesh, EdgeSource::Polygons);
    EXPECT_EQ(sortedEnds(p.nonManifoldEdges), std::vector<Edge>{edge(0, 1)});
    EXPECT_EQ(sortedEnds(p.misorientedEdges), std::vector<Edge>{edge(5, 6)});
    EXPECT_EQ(p.nonManifoldVertices, (std::vector<VertexId>{VertexId(0), VertexId(1)}));
    EXPECT_EQ(p.boundaryEdges.size(), 6u + 4u + 3u);
    EXPECT_EQ(p.count(), 4u);
}

}  // namespace
}  // namespace tessary
