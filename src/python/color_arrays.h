#pragma once
// The mesh's colours as numpy arrays, and back: one RGBA row of uint8 per vertex or face
// record, in the order Document.arrays gives the records. A mesh without colours of a kind
// gives None for it, and None builds a mesh without them.

#include <cstddef>
#include <vector>

#include <pybind11/pybind11.h>

#include "mesh/mesh.h"
#include "mesh/rgba.h"

namespace tessary::python {

struct PlainColors {
    std::vector<Rgba> vertex;  // empty: the mesh has no vertex colours
    std::vector<Rgba> face;
};

// Copies the colours; no interpreter lock needed.
PlainColors plainColors(const Mesh& mesh);
// (vertex_colors, face_colors), each uint8 (n, 4) or None; needs the lock.
pybind11::tuple colorsToNumpy(PlainColors&& colors);
// One colour per record from None (no colours), a uint8 (records, 4) array, or a
// floating-point one in 0..1, rounded as the file readers round fractions. Raises
// ValueError naming `what` and the shape and dtype it needs.
std::vector<Rgba> colorsFromNumpy(const pybind11::handle& colors, std::size_t records, const char* what,
                                  const char* recordName);

}  // namespace tessary::python
