/*
 * Copies by memberwise assignment, and resets a target that a throw left half assigned.
 */
#include "mesh/compact_mesh_copy.h"

namespace tessary {

void copyCompactMesh(const CompactMesh& from, CompactMesh& to) {
    if (&from == &to) {
        return;
    }
    try {
        to = from;
    } catch (...) {
        to = CompactMesh();
        throw;
    }
}

}  // namespace tessary
