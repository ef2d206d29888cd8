#include "mesh/mesh_copy.h"

namespace tessary {

void copyMesh(const Mesh& from, Mesh& to) {
    if (&from == &to) {
        return;
    }
    try {
        // The copy's arrays are fresh memory: room taken first has its pages faulted in on
        // all cores, and the assignment then copies into it.
        to = Mesh();
        to.reserve(from.vertexRecordCount(), static_cast<std::size_t>(from.halfEdgeCount()), from.faceRecordCount());
        to = from;
    } catch (...) {
        to = Mesh();
        throw;
    }
}

}  // namespace tessary
