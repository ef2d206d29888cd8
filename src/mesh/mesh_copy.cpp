#include "mesh/mesh_copy.h"

#include <utility>

namespace tessary {

void copyMesh(const Mesh& from, Mesh& to) {
    if (&from == &to) {
        return;
    }
    try {
        Mesh made;
        copyMeshArrays(from, made);
        to = std::move(made);
    } catch (...) {
        to = Mesh();
        throw;
    }
}

}  // namespace tessary
