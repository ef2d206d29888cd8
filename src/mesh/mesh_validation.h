#pragma once
// The one invariant checker of the half-edge mesh, run after every operation in the tests
// and under the fuzzers. It reads the mesh and changes nothing.
//
// Full checking (MeshCheck::Consistent) is what every operation must leave behind on a mesh
// that was built regular: twins paired both ways, face and boundary loops closed, every
// edge with a real face on at least one side, vertices anchored on a half-edge of their
// own, every half-edge leaving a vertex on its orbit h -> h.twin.next, counts equal to the
// list lengths, and every work slot null. MeshCheck::Structural drops what a mesh built from
// broken input may legitimately miss (boundary `next` links and vertex orbits).
//
// Cost: linear in the mesh, with hash sets of record addresses.

#include <string>

#include "mesh/mesh.h"

namespace tessary {

enum class MeshCheck {
    Consistent,
    Structural,
};

// Empty when every invariant holds; otherwise a description of the first violation found.
std::string checkMeshInvariants(const Mesh& mesh, MeshCheck level = MeshCheck::Consistent);

}  // namespace tessary
