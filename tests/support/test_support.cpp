/*
 * Feeds position and corner arrays to the mesh builder, and wraps scratch folders and whole-file
 * reads and writes. The named fixtures and the grid all go through buildMesh, which has
 * buildMeshRecords make the records and then derives the geometry. The flags the builder reports
 * travel back to the test through each of these functions.
 */
#include "support/test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "mesh/mesh_builder.h"

#ifndef TESSARY_TEST_DATA_DIR
#error "TESSARY_TEST_DATA_DIR must name the folder of sample meshes and expected results"
#endif

namespace tessary::test {

std::string sharedMeshPath(const std::string& name) {
    return std::string(TESSARY_TEST_DATA_DIR) + "/meshes/" + name;
}
std::string goldenDir() {
    return std::string(TESSARY_TEST_DATA_DIR) + "/golden";
}

namespace {

// The (n + 1) x (n + 1) points go in row by row, which is the order at() relies on. For n = 2
// there are 9 points, at(1, 2) is 2 * 3 + 1 = 7, and the 4 squares give 8 triangles.
MeshFlags buildGrid(Mesh& mesh, int n) {
    std::vector<Vector3> pos;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            pos.emplace_back(i, j, 0);
        }
    }
    std::vector<std::vector<int>> faces;
    auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Both triangles run counter-clockwise seen from +z and cross their shared diagonal in
            // opposite directions, so the two faces agree on which side is up.
            faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return buildMesh(mesh, pos, faces);
}

const std::vector<Vector3> kTetrahedron{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const std::vector<std::vector<int>> kTetrahedronFaces{{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
const std::vector<Vector3> kCube{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                 {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const std::vector<std::vector<int>> kCubeFaces{{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                               {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
const std::vector<Vector3> kTriangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

}  // namespace

MeshFlags buildMeshRecords(Mesh& mesh, const std::vector<Vector3>& positions,
                           const std::vector<std::vector<int>>& faces, TwinSearch search) {
    std::vector<float> coords;
    for (const Vector3& p : positions) {
        float f[3];
        p.toFloats(f);
        coords.insert(coords.end(), f, f + 3);
    }
    std::vector<int> counts;
    std::vector<const int*> indices;
    for (const auto& f : faces) {
        counts.push_back(static_cast<int>(f.size()));
        // Only pointers are kept: they lead into the caller's corner lists, which must stay
        // unchanged until the builder has returned.
        indices.push_back(f.data());
    }
    MeshFlags flags = MeshFlags::None;
    const bool ok =
        buildMeshFromPolygons(static_cast<int>(positions.size()), coords.data(), static_cast<int>(faces.size()),
                              counts.data(), indices.data(), 3, mesh, flags, search);
    // EXPECT and not ASSERT, because an ASSERT cannot return from a function that has a result.
    // After a refused build the test is marked failed but goes on with whatever flags were set.
    EXPECT_TRUE(ok);
    return flags;
}

MeshFlags buildMesh(Mesh& mesh, const std::vector<Vector3>& positions, const std::vector<std::vector<int>>& faces,
                    TwinSearch search) {
    const MeshFlags flags = buildMeshRecords(mesh, positions, faces, search);
    mesh.updateGeometry(!hasFlag(flags, MeshFlags::BadBoundary));
    return flags;
}

MeshFlags buildTetrahedron(Mesh& mesh) {
    return buildMesh(mesh, kTetrahedron, kTetrahedronFaces);
}
MeshFlags buildUnitCube(Mesh& mesh) {
    return buildMesh(mesh, kCube, kCubeFaces);
}
MeshFlags buildSingleTriangle(Mesh& mesh) {
    return buildMesh(mesh, kTriangle, {{0, 1, 2}});
}
MeshFlags buildFlatGrid(Mesh& mesh, int n) {
    return buildGrid(mesh, n);
}

// mkdtemp overwrites the six X's in place, so it needs a writable string, and that same string
// then holds the folder's real name.
ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessary-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a scratch folder";
    }
    path_ = pattern;
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// Binary mode keeps line ends as they are, for byte comparisons. A file that cannot be opened
// gives an empty string, just as an empty file does.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held before; zero bytes inside `bytes` are written too.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace tessary::test
