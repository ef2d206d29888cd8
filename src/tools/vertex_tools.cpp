/*
 * Moves vertices in place, one walk along the mesh's vertex list per operation, with progress
 * reported before each vertex. Only positions are written here; anything derived from them keeps
 * its old value.
 */
#include "tools/vertex_tools.h"

namespace tessary {

void perturbVertices(Mesh& mesh, double limit, RandomSource& random, Progress& progress) {
    const double step = 1.0 / kRandomMax;
    progress.beginPhase(0.0, 1.0, static_cast<std::uint64_t>(mesh.numVertices));
    std::uint64_t done = 0;
    for (Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        progress.advance(done++);
        // Separate statements fix the draw order as x, y, z; among constructor arguments the order
        // would be unspecified.
        const int rx = random.next();
        const int ry = random.next();
        const int rz = random.next();
        Vector3 d(rx * step, ry * step, rz * step);
        // With limit 0.5 a draw of 0 moves the coordinate by -0.5 and a draw of kRandomMax by
        // about +0.5.
        d = d * (2.0 * limit);
        d.x -= limit;
        d.y -= limit;
        d.z -= limit;
        v->position += d;
    }
}

void normalizeVertices(Mesh& mesh, Progress& progress) {
    progress.beginPhase(0.0, 1.0, static_cast<std::uint64_t>(mesh.numVertices));
    std::uint64_t done = 0;
    for (Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        progress.advance(done++);
        v->position.normalize();
    }
}

void transformVertices(Mesh& mesh, const Vector3& row0, const Vector3& row1, const Vector3& row2,
                       const Vector3& translation, Progress& progress) {
    progress.beginPhase(0.0, 1.0, static_cast<std::uint64_t>(mesh.numVertices));
    std::uint64_t done = 0;
    for (Vertex* v = mesh.vertices; v != nullptr; v = v->listNext) {
        progress.advance(done++);
        const Vector3 p = v->position;
        // The translation is added after the rows are applied, so it is not itself transformed.
        v->position = Vector3(row0.dot(p) + translation.x, row1.dot(p) + translation.y, row2.dot(p) + translation.z);
    }
}

}  // namespace tessary
