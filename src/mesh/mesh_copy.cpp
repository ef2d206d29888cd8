#include "mesh/mesh_copy.h"

namespace tessary {

void copyMesh(const Mesh& from, Mesh& to) {
    if (&from == &to) {
        return;
    }
    try {
        to = from;
    } catch (...) {
        to = Mesh();
        throw;
    }
}

}  // namespace tessary
