#pragma once
// The invariant checker of the mesh, at two levels, run after every operation in the tests
// and under the fuzzers. It reads the mesh and changes nothing.
//
// MeshCheck::Consistent: twins paired both ways, face and boundary loops closed, every edge
// with a real face on at least one side and two distinct ends, vertices anchored on a
// half-edge of their own whose orbit h -> h.twin.next covers every half-edge leaving them,
// counts equal to the live records, and no live record naming a removed one (before
// compact()) or none where a record belongs (what such a link becomes after it).
// MeshCheck::Structural drops what a mesh built from broken input may legitimately miss
// (boundary `next` links, vertex orbits, edges that join a vertex to itself).
//
// Cost: linear in the mesh; the bookkeeping is side arrays indexed by handle.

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
