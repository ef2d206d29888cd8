#pragma once
// The pointer mesh and the compact mesh side by side: the builder input a pointer mesh was
// read from, and the links of either kernel in one comparable form.

#include <string>
#include <vector>

#include "mesh/compact_mesh.h"
#include "mesh/mesh.h"
#include "mesh/mesh_flags.h"

namespace tessary::test {

// The indexed polygons a freshly built pointer mesh came from: vertices and faces in input
// order (the lists reversed), each face's corners from its first half-edge.
struct BuilderInput {
    std::vector<float> coords;
    std::vector<int> counts;
    std::vector<std::vector<int>> faces;
    std::vector<const int*> indices;
};
BuilderInput builderInputOf(const Mesh& mesh);
MeshFlags buildCompact(const BuilderInput& input, CompactMesh& mesh);

// Per half-edge in list order: twin, next, face and origin, each as the record's position in
// its list newest first (-1 none, -2 the outside face); then each vertex's half-edge and each
// face's first half-edge.
std::vector<long> linkSignature(const Mesh& mesh);
std::vector<long> linkSignature(const CompactMesh& mesh);

}  // namespace tessary::test
