#pragma once
// Handing a whole mesh from one Mesh object to another without copying a record, so that a
// file can be read into a mesh of its own and shown only once it has read completely.

#include "mesh/mesh.h"

namespace tessary {

// Empties `to` (its records are deleted), then moves every record, count, bound and the
// position sum of `from` into it; `from` is left empty. Boundary half-edges that named
// `from`'s outside face name `to`'s. Linear in the number of half-edges.
void moveMeshInto(Mesh& from, Mesh& to);

}  // namespace tessary
