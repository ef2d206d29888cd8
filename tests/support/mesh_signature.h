#pragma once
// A mesh as text: every vertex position (exactly, as hex floats) in list order, then every
// face's corners as vertex numbers in list order. Two meshes with the same signature were
// built from the same records in the same order.

#include <string>

#include "mesh/compact_mesh.h"
#include "mesh/mesh.h"

namespace tessary::test {

std::string meshSignature(const Mesh& mesh);
// The same text from a compact mesh, whose walks run in the same order.
std::string meshSignature(const CompactMesh& mesh);

}  // namespace tessary::test
