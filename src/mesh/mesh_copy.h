#pragma once
// An exact copy of a mesh, which the document keeps aside while a command runs, to
// put back if the command runs out of memory: the same arrays (removal marks included), so
// that what is written or computed from the copy is byte for byte what the original gives.
// The mesh is plain arrays, so this is one copy of each. A failed allocation
// (std::bad_alloc) leaves `from` untouched and `to` empty.

#include "mesh/mesh.h"

namespace tessary {

void copyMesh(const Mesh& from, Mesh& to);

}  // namespace tessary
