/*
 * Gives the mesh tool tests their fixtures: sample meshes read from disk, a mesh turned into saved
 * text, a half-edge looked up by its end positions, and repair input built from plain lists.
 */
#include "tools_test_support.h"

#include "io/off_reader.h"
#include "io/off_writer.h"
#include "support/test_support.h"

namespace tessary::test {

bool readSharedMesh(const std::string& name, Mesh& mesh, MeshFlags& flags) {
    if (!readOffMesh(sharedMeshPath(name), OffPlain, mesh, flags)) {
        return false;
    }
    // A mesh flagged BadBoundary still counts as read, but updateGeometry gets false for it.
    mesh.updateGeometry(!hasFlag(flags, MeshFlags::BadBoundary));
    return true;
}

std::string savedOff(const Mesh& mesh) {
    ScratchDir dir;
    const std::string path = dir.file("saved.off");
    std::string error;
    EXPECT_TRUE(writeOff(path, mesh, false, &error)) << error;
    return readFile(path);
}

HalfEdgeId findHalfEdge(const Mesh& mesh, const Vector3& from, const Vector3& to) {
    // The first match wins; without one the result is an invalid id.
    for (const HalfEdgeId h : mesh.halfEdges()) {
        if (mesh.position(mesh.origin(h)) == from && mesh.position(mesh.origin(mesh.twin(h))) == to) {
            return h;
        }
    }
    return {};
}

RepairPolygons polygons(const std::vector<Vector3>& positions, const std::vector<std::vector<int>>& faces) {
    RepairPolygons p;
    p.positions = positions;
    for (const auto& f : faces) {
        p.addFace(f);
    }
    return p;
}

}  // namespace tessary::test
