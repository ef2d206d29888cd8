#include "tools/vertex_tools.h"

#include "mesh/parallel_for.h"

namespace tessary {

namespace {

// Moves every live vertex by `move`, each on one thread; the threads look at the cancel
// request every few thousand vertices, and the end of the phase, after the join, is the
// check point.
template <typename Move>
void moveEachVertex(Mesh& mesh, Progress& progress, Move move) {
    progress.beginPhase(0.0, 1.0, 1);
    mesh.compact();
    const auto count = static_cast<std::size_t>(mesh.vertexCount());
    parallelFor(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (i % 4096 == 0 && progress.cancelRequested()) {
                return;
            }
            Vector3& p = mesh.position(VertexId(static_cast<std::uint32_t>(i)));
            p = move(p);
        }
    });
    progress.endPhase();
}

}  // namespace

void perturbVertices(Mesh& mesh, double limit, RandomSource& random, Progress& progress) {
    const double step = 1.0 / kRandomMax;
    progress.beginPhase(0.0, 1.0, static_cast<std::uint64_t>(mesh.vertexCount()));
    std::uint64_t done = 0;
    for (VertexId v : mesh.vertices()) {
        const int rx = random.next();
        const int ry = random.next();
        const int rz = random.next();
        Vector3 d(rx * step, ry * step, rz * step);
        d = d * (2.0 * limit);
        d.x -= limit;
        d.y -= limit;
        d.z -= limit;
        mesh.position(v) += d;
        progress.advance(++done);
    }
}

void normalizeVertices(Mesh& mesh, Progress& progress) {
    moveEachVertex(mesh, progress, [](Vector3 p) {
        p.normalize();
        return p;
    });
}

void transformVertices(Mesh& mesh, const Vector3& row0, const Vector3& row1, const Vector3& row2,
                       const Vector3& translation, Progress& progress) {
    moveEachVertex(mesh, progress, [&](const Vector3& p) {
        return Vector3(row0.dot(p) + translation.x, row1.dot(p) + translation.y, row2.dot(p) + translation.z);
    });
}

}  // namespace tessary
