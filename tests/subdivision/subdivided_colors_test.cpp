// Colours through a subdivision step: vertex colours mixed by the position weights, face
// colours from the parent face, and the positions the same as without colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "subdivision/subdivider.h"
#include "subdivision/subdivision_test_support.h"

namespace tessary::test {
namespace {

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kClearBlue{0, 0, 255, 0};

// Red on (0,0,0) and (1,0,0), a clear blue on (0,1,0) and (0,0,1); a colour on every face.
void buildTwoColourTetrahedron(Mesh& mesh) {
    buildTetrahedron(mesh);
    mesh.setVertexColors({kRed, kRed, kClearBlue, kClearBlue});
    mesh.setFaceColors({{10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 128}, {1, 2, 3, 4}});
}

// The colour of the vertex at p; a failure when there is none.
Rgba colorAt(const Mesh& mesh, const Vector3& p) {
    for (int i = 0; i < mesh.vertexCount(); ++i) {
        const VertexId v(static_cast<std::uint32_t>(i));
        const Vector3 d = mesh.position(v) - p;
        if (std::abs(d.x) < 1e-12 && std::abs(d.y) < 1e-12 && std::abs(d.z) < 1e-12) {
            return mesh.color(v);
        }
    }
    ADD_FAILURE() << "no vertex at " << describePoint(p);
    return {};
}

void expectColor(const Rgba& actual, const Rgba& expected) {
    EXPECT_EQ(actual, expected) << int(actual.r) << ' ' << int(actual.g) << ' ' << int(actual.b) << ' '
                                << int(actual.a);
}

TEST(SubdividedColors, LoopMixesByTheLoopWeightsAndRoundsHalvesUp) {
    Mesh mesh;
    buildTwoColourTetrahedron(mesh);
    subdivideChecked(mesh, SubdivisionScheme::Loop);
    ASSERT_EQ(mesh.vertexColors().size(), 10U);
    // A moved corner: 7/16 of itself and 3/16 of each other vertex, so 10/16 red and 6/16
    // blue: 159.375 and 95.625.
    const double k = 3.0 / 16.0;
    expectColor(colorAt(mesh, Vector3(k, k, k)), {159, 0, 96, 159});
    expectColor(colorAt(mesh, Vector3(7.0 / 16.0, k, k)), {159, 0, 96, 159});
    // Edge points: 3/8 of each end and 1/8 of each opposite vertex.
    expectColor(colorAt(mesh, {0.375, 0.125, 0.125}), {191, 0, 64, 191});   // red-red: 191.25
    expectColor(colorAt(mesh, {0.125, 0.375, 0.125}), {128, 0, 128, 128});  // red-blue: 127.5
    expectColor(colorAt(mesh, {0.125, 0.375, 0.375}), {64, 0, 191, 64});    // blue-blue
    // Each face of the tetrahedron is four faces of its colour.
    const std::vector<Rgba> before = {{10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 128}, {1, 2, 3, 4}};
    for (const Rgba& c : before) {
        EXPECT_EQ(std::count(mesh.faceColors().begin(), mesh.faceColors().end(), c), 4);
    }
}

// Whether every vertex of face g of `after` lies in the plane of face f of `before`.
bool liesInFace(const Mesh& after, FaceId g, const Mesh& before, FaceId f) {
    const Vector3 p0 = before.position(before.origin(before.halfEdge(f)));
    const Vector3 n = before.normal(f);
    for (HalfEdgeId h : after.faceLoop(g)) {
        if (std::abs(n.dot(after.position(after.origin(h)) - p0)) > 1e-12) {
            return false;
        }
    }
    return true;
}

// In the schemes that keep their new faces in the old planes, every new face has the colour
// of the old face whose plane holds it.
TEST(SubdividedColors, EverySchemeGivesEachFaceItsParentsColour) {
    const struct {
        SubdivisionScheme scheme;
        bool cube;
        bool flat;  // the new faces lie in their parents' planes
    } cases[] = {
        {SubdivisionScheme::FourSplit, false, true},  {SubdivisionScheme::Loop, false, false},
        {SubdivisionScheme::Butterfly, false, false}, {SubdivisionScheme::NineSplit, false, true},
        {SubdivisionScheme::PnSplit, false, false},   {SubdivisionScheme::CatmullClark, true, false},
        {SubdivisionScheme::QuadSplit, true, true},   {SubdivisionScheme::DooSabin, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(schemeName(c.scheme));
        Mesh before;
        c.cube ? buildUnitCube(before) : buildTetrahedron(before);
        std::vector<Rgba> faceColors;
        for (int i = 0; i < before.faceCount(); ++i) {
            faceColors.push_back({static_cast<std::uint8_t>(40 * i), 7, static_cast<std::uint8_t>(i), 255});
        }
        before.setFaceColors(faceColors);
        Mesh plain = before;
        plain.setFaceColors({});
        Mesh after = before;
        subdivideChecked(after, c.scheme);
        subdivideChecked(plain, c.scheme);
        ASSERT_EQ(after.faceColors().size(), static_cast<std::size_t>(after.faceCount()));
        EXPECT_FALSE(after.hasVertexColors());
        EXPECT_EQ(positions(after), positions(plain));
        std::map<std::uint8_t, int> facesOfColour;
        for (int i = 0; i < after.faceCount(); ++i) {
            const FaceId g(static_cast<std::uint32_t>(i));
            ++facesOfColour[after.color(g).r];
            for (int j = 0; j < before.faceCount() && c.flat; ++j) {
                const FaceId f(static_cast<std::uint32_t>(j));
                if (liesInFace(after, g, before, f)) {
                    EXPECT_EQ(after.color(g), faceColors[j]) << "face " << i;
                }
            }
        }
        // A cube face makes 4 quads (Doo-Sabin: a shrunk face, and edge quads shared out
        // 3, 2, 2, 1, 1, 0 in rebuild order, plus a vertex face each); a triangle 4 or 9.
        const bool nine = c.scheme == SubdivisionScheme::NineSplit || c.scheme == SubdivisionScheme::PnSplit;
        for (std::size_t j = 0; j < faceColors.size() && c.scheme != SubdivisionScheme::DooSabin; ++j) {
            EXPECT_EQ(facesOfColour[faceColors[j].r], nine ? 9 : 4) << "old face " << j;
        }
    }
}

// Doo-Sabin: a shrunk face lies in its old face; an edge face takes one of its two faces'
// colours, a vertex face that of the face across its first edge.
TEST(SubdividedColors, DooSabinColoursTheEdgeAndVertexFacesFromTheirNeighbours) {
    Mesh before;
    buildUnitCube(before);
    std::vector<Rgba> faceColors;
    for (int i = 0; i < before.faceCount(); ++i) {
        faceColors.push_back({static_cast<std::uint8_t>(i), 0, 0, 255});
    }
    before.setFaceColors(faceColors);
    before.setVertexColors(std::vector<Rgba>(8, kRed));
    Mesh after = before;
    subdivideChecked(after, SubdivisionScheme::DooSabin);
    ASSERT_EQ(after.faceCount(), 26);
    for (const Rgba& c : after.vertexColors()) {
        EXPECT_EQ(c, kRed);
    }
    for (int i = 0; i < after.faceCount(); ++i) {
        const FaceId g(static_cast<std::uint32_t>(i));
        int corners = 0;
        bool neighbourShares = false;
        for (HalfEdgeId h : after.faceLoop(g)) {
            ++corners;
            neighbourShares = neighbourShares || after.color(after.face(after.twin(h))) == after.color(g);
        }
        bool inOldFace = false;
        for (int j = 0; j < before.faceCount(); ++j) {
            if (liesInFace(after, g, before, FaceId(static_cast<std::uint32_t>(j)))) {
                inOldFace = true;
                EXPECT_EQ(after.color(g), faceColors[j]) << "face " << i;
            }
        }
        EXPECT_TRUE(inOldFace || neighbourShares) << "face " << i << " of " << corners;
    }
}

TEST(SubdividedColors, PnSplitMixesByThirdsAndKeepsTheCorners) {
    Mesh mesh;
    buildTwoColourTetrahedron(mesh);
    Mesh nine = mesh;
    subdivideChecked(mesh, SubdivisionScheme::PnSplit);
    subdivideChecked(nine, SubdivisionScheme::NineSplit);
    EXPECT_EQ(mesh.vertexColors(), nine.vertexColors());
    // 9-Split on the red-blue edge (0,0,0)-(0,1,0): 2/3 red, 1/3 blue (170, 85).
    expectColor(colorAt(nine, {0, 1.0 / 3.0, 0}), {170, 0, 85, 170});
    expectColor(colorAt(nine, {0, 0, 0}), kRed);
}

}  // namespace
}  // namespace tessary::test
