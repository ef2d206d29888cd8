#pragma once
// An exact copy of a mesh: the same records in the same list order, the same links, positions,
// normals, bounds and counts, so that what is written or computed from the copy is byte for
// byte what the original gives. The document keeps one aside while a command runs, to put
// back if the command runs out of memory.
//
// Precondition: every record's work slot is free (no algorithm is running on `from`); the
// slots are borrowed during the copy and left as they were. All records are allocated before
// any link is made, so an allocation failure (std::bad_alloc) leaves `from` untouched and
// `to` empty. Cost: one record per record of `from`, and four linear passes.

#include "mesh/mesh.h"

namespace tessary {

void copyMesh(const Mesh& from, Mesh& to);

}  // namespace tessary
