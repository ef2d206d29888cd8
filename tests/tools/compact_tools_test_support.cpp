/*
 * Loads sample meshes, saves a mesh through a scratch file to get its bytes, and finds half-edges
 * by a linear search over their end positions.
 */
#include "compact_tools_test_support.h"

#include "io/compact_off_reader.h"
#include "io/compact_off_writer.h"
#include "support/test_support.h"

namespace tessary::test {

bool readSharedMesh(const std::string& name, CompactMesh& mesh, MeshFlags& flags) {
    if (!readCompactOffMesh(sharedMeshPath(name), OffPlain, mesh, flags)) {
        return false;
    }
    mesh.updateGeometry(!hasFlag(flags, MeshFlags::BadBoundary));
    return true;
}

std::string savedOff(const CompactMesh& mesh) {
    ScratchDir dir;
    const std::string path = dir.file("saved.off");
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
    // a string.
    EXPECT_TRUE(writeCompactOff(path, mesh, false, &error)) << error;
    return readFile(path);
}

HalfEdgeId findHalfEdge(const CompactMesh& mesh, const Vector3& from, const Vector3& to) {
    for (const HalfEdgeId h : mesh.halfEdges()) {
        if (mesh.position(mesh.origin(h)) == from && mesh.position(mesh.origin(mesh.twin(h))) == to) {
            return h;
        }
    }
    // No match gives a default id, which callers must test before use.
    return {};
}

}  // namespace tessary::test
