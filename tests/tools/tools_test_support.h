#pragma once
// Helpers shared by the tests of the mesh tools on the mesh.

#include <string>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/mesh_flags.h"
#include "tools/repair_polygons.h"

namespace tessary::test {

// Reads one of the sample meshes, with its derived geometry; false when it cannot be read.
bool readSharedMesh(const std::string& name, Mesh& mesh, MeshFlags& flags);
// The mesh as the OFF writer saves it (flat: positions and faces only).
std::string savedOff(const Mesh& mesh);
// The half-edge from the vertex at `from` to the one at `to` (positions compared exactly).
HalfEdgeId findHalfEdge(const Mesh& mesh, const Vector3& from, const Vector3& to);
// The polygons a repair step works on, from positions and faces of vertex numbers.
RepairPolygons polygons(const std::vector<Vector3>& positions, const std::vector<std::vector<int>>& faces);

}  // namespace tessary::test
