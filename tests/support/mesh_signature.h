#pragma once
// A mesh as text: every vertex position (exactly, as hex floats) in list order, then every
// face's corners as vertex numbers in list order. Two meshes with the same signature were
// built from the same records in the same order.
//
// linkSignature: per half-edge in list order its twin, next, face and origin, each as the
// record's position in its list newest first (-1 none, -2 the outside face); then each
// vertex's half-edge and each face's first half-edge. Equal signatures mean equal links.

#include <string>
#include <vector>

#include "mesh/mesh.h"

namespace tessary::test {

std::string meshSignature(const Mesh& mesh);
std::vector<long> linkSignature(const Mesh& mesh);

}  // namespace tessary::test
