/*
 * Carries a mesh's colours out to numpy and back, keeping the work on the mesh apart from the work
 * on Python objects. Going out, plain vectors are first copied from the mesh and only afterwards
 * turned into arrays. Coming in, an array is checked for dtype, shape and range before it becomes
 * a plain vector. An empty vector and None stand for each other in both directions.
 */
#include "python/color_arrays.h"

#include <cstdint>
#include <string>

#include <pybind11/numpy.h>

namespace tessary::python {

namespace py = pybind11;

namespace {

// Cuts the list to its first `records` entries. A list that is not empty must hold at least that
// many, as the range is not checked here.
std::vector<Rgba> firstColors(const std::vector<Rgba>& colors, int records) {
    if (colors.empty()) {
        return {};
    }
    return {colors.begin(), colors.begin() + records};
}

py::object colorArray(std::vector<Rgba>&& colors) {
    if (colors.empty()) {
        return py::none();
    }
    py::array_t<std::uint8_t> out({static_cast<py::ssize_t>(colors.size()), py::ssize_t{4}});
    std::uint8_t* p = out.mutable_data();
    // The array is newly made and contiguous by rows, so one running pointer fills it.
    for (const Rgba& c : colors) {
        *p++ = c.r;
        *p++ = c.g;
        *p++ = c.b;
        *p++ = c.a;
    }
    return out;
}

}  // namespace

PlainColors plainColors(const Mesh& mesh) {
    // The records arrays() gives, and their colours alone.
    return {firstColors(mesh.vertexColors(), mesh.vertexCount()), firstColors(mesh.faceColors(), mesh.faceCount())};
}

py::tuple colorsToNumpy(PlainColors&& colors) {
    return py::make_tuple(colorArray(std::move(colors.vertex)), colorArray(std::move(colors.face)));
}

std::vector<Rgba> colorsFromNumpy(const py::handle& colors, std::size_t records, const char* what,
                                  const char* recordName) {
    if (colors.is_none()) {
        return {};
    }
    const std::string expected = std::string(what) +
                                 " must be a uint8 array (0..255) or a float array (0..1) of shape (" +
                                 std::to_string(records) + ", 4), one RGBA row per " + recordName;
    const py::array array = py::array::ensure(colors);
    if (!array) {
        throw py::value_error(expected);
    }
    const char kind = array.dtype().kind();
    // Only one-byte unsigned integers count as 0..255; signed or wider integers are refused rather
    // than guessed at.
    const bool bytes = kind == 'u' && array.itemsize() == 1;
    if (!bytes && kind != 'f') {
        throw py::value_error(expected + ", not " + std::string(py::str(array.dtype())));
    }
    if (array.ndim() != 2 || array.shape(0) != static_cast<py::ssize_t>(records) || array.shape(1) != 4) {
        throw py::value_error(expected + ", not " + std::string(py::str(py::tuple(array.attr("shape")))));
    }
    std::vector<Rgba> out(records);
    if (bytes) {
        const auto values = py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>::ensure(array);
        const std::uint8_t* p = values.data();
        for (Rgba& c : out) {
            c = {p[0], p[1], p[2], p[3]};
            p += 4;
        }
        return out;
    }
    const auto values = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(array);
    const double* p = values.data();
    // The whole array is checked before the first value is converted, and the test is negated so
    // that NaN fails it too. Four values make a row, so i = 13 is reported as record 13 / 4 = 3.
    for (std::size_t i = 0; i < 4 * records; ++i) {
        // The readers clamp, but a script's 0..255 floats would all turn white unnoticed.
        if (!(p[i] >= 0.0 && p[i] <= 1.0)) {
            throw py::value_error(std::string(what) + " as floats must lie in 0..1, but " + recordName + " " +
                                  std::to_string(i / 4) + " holds " + std::string(py::str(py::float_(p[i]))));
        }
    }
    for (Rgba& c : out) {
        c = {channelFromUnit(p[0]), channelFromUnit(p[1]), channelFromUnit(p[2]), channelFromUnit(p[3])};
        p += 4;
    }
    return out;
}

}  // namespace tessary::python
