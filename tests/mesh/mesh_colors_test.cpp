// Colours ride along with their records: compacting, dropping, packing, copying, growing.
#include <gtest/gtest.h>

#include <stdexcept>

#include "mesh/mesh.h"
#include "mesh/mesh_copy.h"
#include "mesh/mesh_snapshot.h"
#include "mesh/mesh_validation.h"
#include "support/test_support.h"

namespace tessary {
namespace {

// The first two channels carry the number, so grey(4) is {4, 5, 7, 200} and a colour that ends up
// on the wrong record shows in a comparison.
Rgba grey(int i) {
    return {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i + 1), 7, 200};
}

// Two disjoint tetrahedra, each vertex and face coloured by its number.
Mesh twoColouredTetrahedra() {
    Mesh mesh;
    test::buildMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, 0, 0}, {4, 0, 0}, {3, 1, 0}, {3, 0, 1}},
                    {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}, {4, 6, 5}, {4, 5, 7}, {5, 6, 7}, {4, 7, 6}});
    std::vector<Rgba> v, f;
    // Vertices get 0 to 7 and faces 100 to 107, so a vertex colour can't pass for a face colour.
    for (int i = 0; i < 8; ++i) {
        v.push_back(grey(i));
        f.push_back(grey(100 + i));
    }
    mesh.setVertexColors(v);
    mesh.setFaceColors(f);
    return mesh;
}

// Marks the records made first: four triangles own half-edges 0 to 11, beside vertices and faces 0
// to 3. The tetrahedra share nothing, so no link of the second one points to a removed record.
void removeFirstTetrahedron(Mesh& mesh) {
    for (std::uint32_t e = 0; e < 12; ++e) {
        mesh.removeHalfEdge(HalfEdgeId(e));
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        mesh.removeVertex(VertexId(i));
        mesh.removeFace(FaceId(i));
    }
}

TEST(MeshColors, FollowTheirRecordsThroughCompactAndDropOldest) {
    Mesh compacted = twoColouredTetrahedra();
    removeFirstTetrahedron(compacted);
    compacted.compact();
    Mesh dropped = twoColouredTetrahedra();
    for (std::uint32_t e = 0; e < 12; ++e) {
        dropped.removeHalfEdge(HalfEdgeId(e));
    }
    // Here only the half-edges were marked beforehand; the call itself takes out the first four
    // vertices and faces, and must end in the same state as compacting.
    dropped.dropOldest(4, 4);
    for (const Mesh* m : {&compacted, &dropped}) {
        EXPECT_MESH_VALID(*m);
        ASSERT_EQ(m->vertexColors().size(), 4U);
        ASSERT_EQ(m->faceColors().size(), 4U);
        for (std::uint32_t i = 0; i < 4; ++i) {
            // Old record 4 + i has moved down to i and must have brought its colour along.
            EXPECT_EQ(m->color(VertexId(i)), grey(4 + static_cast<int>(i)));
            EXPECT_EQ(m->color(FaceId(i)), grey(104 + static_cast<int>(i)));
        }
    }
}

TEST(MeshColors, SurviveThePackedStateAndTheCopy) {
    Mesh original = twoColouredTetrahedra();
    original.setVertexColors({});  // face colours only
    // The target starts with vertex colours of its own, so unpacking has to drop them and not just
    // fill in the face colours.
    Mesh unpacked = twoColouredTetrahedra();
    unpackMesh(packMesh(original), unpacked);
    Mesh copy;
    copyMesh(original, copy);
    for (const Mesh* m : {&unpacked, &copy}) {
        EXPECT_FALSE(m->hasVertexColors());
        EXPECT_EQ(m->faceColors(), original.faceColors());
        EXPECT_MESH_VALID(*m);
    }
    Mesh withRemoved = twoColouredTetrahedra();
    removeFirstTetrahedron(withRemoved);
    Mesh back;
    unpackMesh(packMesh(withRemoved), back);
    EXPECT_EQ(back.vertexColors(), (std::vector<Rgba>{grey(4), grey(5), grey(6), grey(7)}));
}

TEST(MeshColors, NewRecordsAreWhiteAndWrongSizesAreRefusedOrReported) {
    Mesh mesh = twoColouredTetrahedra();
    mesh.addVertex(Vector3(9, 9, 9));
    EXPECT_EQ(mesh.color(VertexId(8)), Rgba{});
    // One colour for eight faces throws, and the check below shows that the old eight are still in
    // place.
    EXPECT_THROW(mesh.setFaceColors({grey(1)}), std::invalid_argument);
    EXPECT_EQ(mesh.faceColors().size(), 8U);
    mesh.clear();
    EXPECT_FALSE(mesh.hasVertexColors() || mesh.hasFaceColors());
}

TEST(MeshColors, MixingRoundsTheSameWayEverywhere) {
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255};
    EXPECT_EQ(mixColors(red, green, 0.0), red);
    EXPECT_EQ(mixColors(red, green, 1.0), green);
    EXPECT_EQ(mixColors(red, green, 0.5), (Rgba{128, 128, 0, 255}));  // 127.5 rounds up
    // 255 * 0.75 = 191.25 rounds down to 191, and 255 * 0.25 = 63.75 rounds up to 64.
    EXPECT_EQ(mixColors(red, green, 0.25), (Rgba{191, 64, 0, 255}));
    // A weight above 1 is clamped, so it gives the second colour exactly.
    EXPECT_EQ(mixColors(red, green, 7.0), green);
    EXPECT_EQ(channelFromUnit(0.5), 128);
    EXPECT_EQ(channelFromUnit(-1.0), 0);
    EXPECT_EQ(channelFromUnit(2.0), 255);
}

}  // namespace
}  // namespace tessary
