// tessary-cli --stats on meshes whose topology and measures are known by construction.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "process_runner.h"
#include "support/test_support.h"

namespace tessary::test {
namespace {

// Builds small meshes whose figures can be worked out by hand, writes each to a scratch OFF file,
// runs the CLI program on it and compares what it prints. The builders return a Polygons, whose
// off() gives the file text, and statsCases pairs such meshes with the full output expected of
// them. The later tests write their OFF text directly or reuse the unit cube, and look at parts of
// the output: the order of steps, the topology lines after a subdivision, and the colour line.
// Each run is a new process, so state passes only through the file and the arguments.
ProcessResult cli(const std::vector<std::string>& args) {
    return runProgram(TESSARY_CLI_PATH, args);
}

using Cell = std::array<int, 3>;

// Points are whole numbers, so the text written for them is exact and the expected areas and
// volumes carry no rounding from the input. Faces hold zero-based indices into points and may have
// any number of corners.
struct Polygons {
    std::vector<std::array<int, 3>> points;
    std::vector<std::vector<int>> faces;

    // The edge count in the header is written as 0, not computed. Points that no face names are
    // written too, which the unreferenced-vertices case depends on.
    std::string off() const {
        std::string s = "OFF\n" + std::to_string(points.size()) + " " + std::to_string(faces.size()) + " 0\n";
        for (const auto& p : points) {
            s += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
        }
        for (const auto& f : faces) {
            s += std::to_string(f.size());
            for (const int i : f) {
                s += " " + std::to_string(i);
            }
            s += "\n";
        }
        return s;
    }
};

// The outer surface of a union of unit cubes, every quad facing out: its area is the count
// of exposed cube sides and its volume the count of cubes.
Polygons cubeSurface(const std::set<Cell>& cells) {
    Polygons m;
    std::map<Cell, int> index;
    const auto point = [&](Cell p) {
        // emplace leaves an existing entry alone, so a lattice corner met again gives back its
        // first index. Without this sharing, neighbouring quads would have no common edges and
        // every edge would be a boundary.
        const auto [it, added] = index.emplace(p, static_cast<int>(m.points.size()));
        if (added) {
            m.points.push_back(p);
        }
        return it->second;
    };
    for (const Cell& c : cells) {
        for (int axis = 0; axis < 3; ++axis) {
            // Taking u and v in cyclic order after axis keeps (axis, u, v) right-handed: axis 1
            // gives u = 2 and v = 0. The winding of the quad below rests on this.
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            for (const int side : {-1, 1}) {
                Cell beyond = c;
                beyond[axis] += side;
                // A side covered by another cube lies inside the solid and gets no quad. Two
                // adjacent cubes thus give 10 quads, not 12.
                if (cells.count(beyond) != 0) {
                    continue;
                }
                Cell p = c;
                // Cell c fills c to c + 1 on each axis, so its far side lies at c + 1 and its near
                // side at c. For cell (0,0,0), axis 0 and side 1, the corners are (1,0,0),
                // (1,1,0), (1,1,1) and (1,0,1).
                p[axis] += side > 0 ? 1 : 0;
                Cell pu = p;
                ++pu[u];
                Cell puv = pu;
                ++puv[v];
                Cell pv = p;
                ++pv[v];
                // e_u x e_v is e_axis: counter-clockwise seen from +axis.
                std::vector<int> quad = {point(p), point(pu), point(puv), point(pv)};
                if (side < 0) {
                    // Keeping the first corner and reversing the other three turns the quad to
                    // face -axis. Otherwise near sides would face into the solid, and neighbours
                    // would run along shared edges in the same direction.
                    quad = {quad[0], quad[3], quad[2], quad[1]};
                }
                m.faces.push_back(quad);
            }
        }
    }
    return m;
}

// A flat ring of cubes around each hole: a torus of genus `holes`.
std::set<Cell> ringOfCubes(int width, int length, const std::vector<Cell>& holes) {
    std::set<Cell> cells;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < length; ++y) {
            cells.insert({x, y, 0});
        }
    }
    // A hole is a cell taken out of a slab one cube thick, so it goes right through. In the 3 x 3
    // case 8 cubes remain, with area 8 + 8 for top and bottom, 12 outside and 4 in the hole: 32.
    for (const Cell& h : holes) {
        cells.erase(h);
    }
    return cells;
}

// Each tetrahedron has three right triangles of area 1/2 and one of sqrt(3)/2, and volume 1/6. The
// pair gives area 3 + sqrt(3) = 4.73205081 and volume 1/3.
Polygons twoTetrahedra() {
    Polygons m;
    for (const int dx : {0, 5}) {
        // Taken before the four points are added, so it is 0 for the first solid and 4 for the
        // second. The solids share no index and count as two components.
        const int base = static_cast<int>(m.points.size());
        m.points.insert(m.points.end(), {{dx, 0, 0}, {dx + 1, 0, 0}, {dx, 1, 0}, {dx, 0, 1}});
        for (const auto& f : std::vector<std::vector<int>>{{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}) {
            m.faces.push_back({base + f[0], base + f[1], base + f[2]});
        }
    }
    return m;
}

// Four quads around a square; the last one joins its ends with the strip turned over.
Polygons moebiusStrip() {
    Polygons m;
    const std::array<std::array<int, 2>, 4> around = {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}};
    for (const auto& xy : around) {
        m.points.push_back({xy[0], xy[1], 1});  // top: 2i
        m.points.push_back({xy[0], xy[1], 0});  // bottom: 2i + 1
    }
    // Untwisted, the last quad would be 6 7 1 0. As 6 7 0 1 it runs from 0 to 1 just as the first
    // quad does, which is the one misoriented edge. The rim becomes a single loop, 0 2 4 6 1 3 5
    // 7. The last quad crosses itself in the plane x = 0, but splitting it along either diagonal
    // gives two triangles of area 1, hence 8 in all.
    m.faces = {{0, 1, 3, 2}, {2, 3, 5, 4}, {4, 5, 7, 6}, {6, 7, 0, 1}};
    return m;
}

// expected is the whole standard output, compared character for character, so a changed label,
// order or number format fails every case.
struct StatsCase {
    const char* name;
    Polygons mesh;
    const char* expected;
};

std::vector<StatsCase> statsCases() {
    Polygons openCube = cubeSurface({{0, 0, 0}});
    // The last face added is the cube's top, at z = 1. Removing it leaves four boundary edges in
    // one loop and area 5, and the volume is printed as a dash.
    openCube.faces.pop_back();
    Polygons withLoose = cubeSurface({{0, 0, 0}});
    withLoose.points.push_back({7, 7, 7});
    withLoose.points.push_back({8, 8, 8});
    Polygons bowTie;
    bowTie.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}};
    // The triangles meet only at point 0. Sharing a vertex does not join components, so two are
    // expected, yet the outline through that vertex counts as one loop.
    bowTie.faces = {{0, 1, 2}, {0, 3, 4}};
    Polygons threeOnAnEdge;
    threeOnAnEdge.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -1, 0}};
    // All three triangles use the edge between points 0 and 1, the second in the opposite
    // direction. The other two sides of each are boundary edges, six in total.
    threeOnAnEdge.faces = {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}};
    return {
        {"cube", cubeSurface({{0, 0, 0}}),
         "Components: 1\nUnreferenced vertices: 0\nBoundary edges: 0\nBoundary loops: 0\nNon-manifold edges: 0\n"
         "Misoriented edges: 0\nNon-manifold vertices: 0\nGenus: 0\nArea: 6\nVolume: 1\nColors: none\n"},
        {"cube with one face removed", openCube,
         "Components: 1\nUnreferenced vertices: 0\nBoundary edges: 4\nBoundary loops: 1\nNon-manifold edges: 0\n"
         "Misoriented edges: 0\nNon-manifold vertices: 0\nGenus: 0\nArea: 5\nVolume: -\nColors: none\n"},
        {"two disjoint tetrahedra", twoTetrahedra(),
         "Components: 2\nUnreferenced vertices: 0\nBoundary edges: 0\nBoundary loops: 0\nNon-manifold edges: 0\n"
         "Misoriented edges: 0\nNon-manifold vertices: 0\nGenus: 0\nArea: 4.73205081\nVolume: 0.333333333\nColors: "
         "none\n"},
        {"torus", cubeSurface(ringOfCubes(3, 3, {{1, 1, 0}})),
         "Components: 1\nUnreferenced vertices: 0\nBoundary edges: 0\nBoundary loops: 0\nNon-manifold edges: 0\n"
         "Misoriented edges: 0\nNon-manifold vertices: 0\nGenus: 1\nArea: 32\nVolume: 8\nColors: none\n"},
        {"double torus", cubeSurface(ringOfCubes(3, 5, {{1, 1, 0}, {1, 3, 0}})),
         "Components: 1\nUnreferenced vertices: 0\nBoundary edges: 0\nBoundary loops: 0\nNon-manifold edges: 0\n"
         "Misoriented edges: 0\nNon-manifold vertices: 0\nGenus: 2\nArea: 50\nVolume: 13\nColors: none\n"},
        {"bow-tie", bowTie,
         "Components: 2\nUnreferenced vertices: 0\nBoundary edges: 6\nBoundary loops: 1\nNon-manifold edges: 0\n"
         "Misoriented edges: 0\nNon-manifold vertices: 1\nGenus: -\nArea: 1\nVolume: -\nColors: none\n"},
        // The shared edge joins no two faces, so both its ends have three separate fans.
        {"three triangles on one edge", threeOnAnEdge,
         "Components: 1\nUnreferenced vertices: 0\nBoundary edges: 6\nBoundary loops: 1\nNon-manifold edges: 1\n"
         "Misoriented edges: 0\nNon-manifold vertices: 2\nGenus: -\nArea: 1.5\nVolume: -\nColors: none\n"},
        {"Moebius strip", moebiusStrip(),
         "Components: 1\nUnreferenced vertices: 0\nBoundary edges: 8\nBoundary loops: 1\nNon-manifold edges: 0\n"
         "Misoriented edges: 1\nNon-manifold vertices: 0\nGenus: -\nArea: 8\nVolume: -\nColors: none\n"},
        {"cube and two unreferenced vertices", withLoose,
         "Components: 1\nUnreferenced vertices: 2\nBoundary edges: 0\nBoundary loops: 0\nNon-manifold edges: 0\n"
         "Misoriented edges: 0\nNon-manifold vertices: 0\nGenus: 0\nArea: 6\nVolume: 1\nColors: none\n"},
    };
}

TEST(StatsCli, FiguresOfMeshesKnownByConstruction) {
    ScratchDir dir;
    for (const StatsCase& c : statsCases()) {
        // The same file is overwritten for each case. That is sound because runs follow one
        // another and each reads the file afresh.
        const std::string path = dir.file("case.off");
        writeFile(path, c.mesh.off());
        const ProcessResult r = cli({path, "--stats"});
        EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, c.expected) << c.name;
    }
}

// A step like the others: it prints where it stands, after what the steps before it did.
TEST(StatsCli, PrintsAfterTheStepsBeforeIt) {
    ScratchDir dir;
    const std::string path = dir.file("cube.off");
    writeFile(path, cubeSurface({{0, 0, 0}}).off());
    // The matrix doubles x alone, so the cube becomes a 2 x 1 x 1 box with area 2 * (2 + 2 + 1) =
    // 10 and volume 2. These differ from the first figures, so each search can match only its own
    // --stats step.
    const ProcessResult r = cli({path, "--stats", "--transform", "2 0 0 0 1 0 0 0 1 0 0 0", "--info", "--stats"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::size_t first = r.out.find("Volume: 1\n");
    const std::size_t info = r.out.find("Vertices: 8\n");
    const std::size_t second = r.out.find("Area: 10\nVolume: 2\n");
    ASSERT_NE(first, std::string::npos) << r.out;
    ASSERT_NE(info, std::string::npos) << r.out;
    ASSERT_NE(second, std::string::npos) << r.out;
    EXPECT_LT(first, info);
    EXPECT_LT(info, second);
}

// Doo-Sabin on a pillow of two quads gives two-sided faces: two edges join the same two
// vertices there, and stay two edges, not one edge of three or four faces.
TEST(StatsCli, TwoEdgesBetweenTheSameVerticesStayTwo) {
    ScratchDir dir;
    const std::string path = dir.file("pillow.off");
    writeFile(path, "OFF\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n4 3 2 1 0\n");
    const ProcessResult r = cli({path, "--subdivide", "doo-sabin", "--stats"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Only the topology is compared; the text from the area on is cut away. The refined pillow has
    // 8 vertices, 16 edges and 10 faces (2 from faces, 4 from edges, 4 two-sided from vertices),
    // and 8 - 16 + 10 = 2 means genus 0.
    EXPECT_EQ(r.out.substr(0, r.out.find("Area:")),
              "Components: 1\nUnreferenced vertices: 0\nBoundary edges: 0\nBoundary loops: 0\n"
              "Non-manifold edges: 0\nMisoriented edges: 0\nNon-manifold vertices: 0\nGenus: 0\n");
}

// The last line says which colours the file brought, as Mesh Info does.
TEST(StatsCli, SaysWhichColoursTheMeshKeeps) {
    ScratchDir dir;
    const struct {
        const char* text;
        const char* colors;
    } cases[] = {
        {"OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", "none"},
        {"COFF\n3 1 0\n0 0 0 1 0 0\n1 0 0 0 1 0\n0 1 0 0 0 1\n3 0 1 2\n", "vertex"},
        {"OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2 255 0 0\n", "face"},
        {"COFF\n3 1 0\n0 0 0 1 0 0\n1 0 0 0 1 0\n0 1 0 0 0 1\n3 0 1 2 0 0 255\n", "vertex and face"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("coloured.off");
        writeFile(path, c.text);
        const ProcessResult r = cli({path, "--stats"});
        ASSERT_EQ(r.exitCode, 0) << c.colors << ": " << r.err;
        // The newline after the word matters: without it, "vertex" would also match a line saying
        // "vertex and face".
        EXPECT_NE(r.out.find(std::string("\nColors: ") + c.colors + "\n"), std::string::npos) << r.out;
    }
}

}  // namespace
}  // namespace tessary::test
