#pragma once
// The vertex tools: they move vertices, newest first where the order shows (the random
// draws), and leave the connectivity alone. The caller recomputes the derived geometry afterwards.
//
// Each counts its vertices on `progress`; a cancel throws OperationCancelled, with some
// vertices moved and the others not.

#include "mesh/mesh.h"
#include "mesh/progress.h"

namespace tessary {

// Random integers 0 .. 32767, drawn one at a time.
class RandomSource {
public:
    RandomSource() = default;
    RandomSource(const RandomSource&) = delete;
    RandomSource& operator=(const RandomSource&) = delete;
    virtual ~RandomSource() = default;
    virtual int next() = 0;
};

inline constexpr int kRandomMax = 32767;

// Adds (r / 32767) · 2p − p to every coordinate, with r drawn per coordinate in the order
// x, y, z, vertex by vertex newest first.
void perturbVertices(Mesh& mesh, double limit, RandomSource& random, Progress& progress = noProgress());

// Projects every vertex onto the unit sphere about the origin; a vertex within 0.0001 of
// the origin stays where it is. On all cores.
void normalizeVertices(Mesh& mesh, Progress& progress = noProgress());

// p -> (row0·p + t.x, row1·p + t.y, row2·p + t.z), all from the old position. On all cores.
void transformVertices(Mesh& mesh, const Vector3& row0, const Vector3& row1, const Vector3& row2,
                       const Vector3& translation, Progress& progress = noProgress());

}  // namespace tessary
