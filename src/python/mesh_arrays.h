#pragma once
// The mesh as numpy arrays, and back. Records go in creation order, as the builder takes
// them: an opened file's vertices and faces in the file's order, so that the arrays of a
// document rebuild the same mesh. Positions are float64 (n, 3); faces an int32 (m, k) array
// when every face has k corners, else a pair (offsets int64 (m + 1), indices int32) where face
// j is indices[offsets[j]:offsets[j + 1]].

#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "mesh/mesh.h"

namespace tessary::python {

struct PlainMesh {
    std::vector<double> xyz;
    std::vector<int> counts;
    std::vector<int> indices;
};

// Copies the records; no interpreter lock needed.
PlainMesh plainMesh(const Mesh& mesh);
// (vertices, faces) as above; needs the lock.
pybind11::tuple toNumpy(PlainMesh&& plain);
// Accepts the forms above (any real dtype for positions, any integer dtype for indices);
// raises TypeError or ValueError for arrays of another shape or out of range of int32.
PlainMesh fromNumpy(const pybind11::handle& vertices, const pybind11::handle& faces);

}  // namespace tessary::python
