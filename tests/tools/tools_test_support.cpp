/*
 * Loads shared meshes with their geometry updated, turns either mesh type into OFF text by way of
 * a scratch file, and finds half-edges by the positions of their ends.
 */
#include "tools_test_support.h"

#include "io/compact_off_writer.h"
#include "io/mesh_writers.h"
#include "io/off_reader.h"
#include "support/test_support.h"

namespace tessary::test {

bool readSharedMesh(const std::string& name, Mesh& mesh, MeshFlags& flags) {
    if (!readOffMesh(sharedMeshPath(name), OffPlain, mesh, flags)) {
        return false;
    }
    mesh.updateGeometry();
    return true;
}

std::string savedOff(Mesh& mesh) {
    ScratchDir dir;
    const std::string path = dir.file("saved.off");
    std::string error;
    EXPECT_TRUE(writeOffMesh(path, mesh, false, &error)) << error;
    // The text is read while `dir` is still in scope. A failed write is recorded without stopping
    // the test.
    return readFile(path);
}

std::string savedOff(const CompactMesh& mesh) {
    ScratchDir dir;
    const std::string path = dir.file("saved.off");
    std::string error;
    EXPECT_TRUE(writeCompactOff(path, mesh, false, &error)) << error;
    return readFile(path);
}

// Positions must match exactly; the first match in list order wins, and null means none.
HalfEdge* findHalfEdge(const Mesh& mesh, const Vector3& from, const Vector3& to) {
    for (HalfEdge* h = mesh.halfEdges; h != nullptr; h = h->listNext) {
        if (h->origin->position == from && h->twin->origin->position == to) {
            return h;
        }
    }
    return nullptr;
}

}  // namespace tessary::test
