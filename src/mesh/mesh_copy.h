#pragma once
// An exact copy of a mesh, which the document keeps aside while a command runs, to
// put back if the command runs out of memory: the same arrays (removal marks included), so
// that what is written or computed from the copy is byte for byte what the original gives.
// The mesh is plain arrays, so this is one copy of each, a large mesh's made on several
// cores. A failed allocation (std::bad_alloc) leaves `from` untouched and `to` empty.

#include <cstddef>

#include "mesh/mesh.h"

namespace tessary {

void copyMesh(const Mesh& from, Mesh& to);

// Below this many half-edges the arrays are copied on the calling thread alone.
inline constexpr std::size_t kParallelCopyHalfEdges = 65536;
// copyMesh's work, into a new mesh `to`; it reads the arrays, so it lives beside the packing.
void copyMeshArrays(const Mesh& from, Mesh& to);

}  // namespace tessary
