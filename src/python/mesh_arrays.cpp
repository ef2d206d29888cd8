/*
 * Turns a mesh into flat vectors and those into numpy arrays, and reads arrays back into the same
 * flat vectors. The vectors are the meeting point: one step touches only the mesh and the other
 * only Python objects, so a caller can hold the document for the first and the interpreter lock
 * for the second. Coordinates run three to a vertex, and the corner counts say how the one index
 * list splits into faces.
 */
#include "python/mesh_arrays.h"

#include <cstdint>
#include <limits>
#include <memory>

#include <pybind11/numpy.h>

namespace tessary::python {

namespace py = pybind11;

namespace {

// A numpy array over a vector it takes over, without a copy.
template <typename T>
py::array_t<T> adopt(std::vector<T>&& values, std::vector<py::ssize_t> shape) {
    // The vector moves to the heap and the capsule becomes the array's base, so the buffer is
    // freed when the last array or view using it goes. Freeing it earlier would leave numpy
    // reading dead memory.
    auto* owned = new std::vector<T>(std::move(values));
    py::capsule free(owned, [](void* p) { delete static_cast<std::vector<T>*>(p); });
    return py::array_t<T>(shape, owned->data(), free);
}

// Integers of any dtype, checked to fit int32, as a flat vector.
std::vector<int> int32Values(const py::array& array, const char* what) {
    const char kind = array.dtype().kind();
    // An empty array passes whatever its dtype, because numpy makes an empty list float64.
    if (array.size() > 0 && kind != 'i' && kind != 'u') {
        throw py::type_error(std::string(what) + " must be integers, not " + std::string(py::str(array.dtype())));
    }
    const auto wide = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(array);
    std::vector<int> out(static_cast<std::size_t>(wide.size()));
    const std::int64_t* p = wide.data();
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Compared while still 64 bits wide, as narrowing first would hide the overflow:
        // 2147483648 would come out as -2147483648.
        if (p[i] < std::numeric_limits<int>::min() || p[i] > std::numeric_limits<int>::max()) {
            throw py::value_error(std::string(what) + " hold " + std::to_string(p[i]) + ", beyond 32 bits");
        }
        out[i] = static_cast<int>(p[i]);
    }
    return out;
}

}  // namespace

PlainMesh plainMesh(const Mesh& mesh) {
    PlainMesh plain;
    const auto vertices = static_cast<std::size_t>(mesh.vertexCount());
    plain.xyz.resize(3 * vertices);
    for (std::size_t i = 0; i < vertices; ++i) {
        const Vector3& p = mesh.position(VertexId(static_cast<std::uint32_t>(i)));
        plain.xyz[3 * i] = p.x;
        plain.xyz[3 * i + 1] = p.y;
        plain.xyz[3 * i + 2] = p.z;
    }
    const auto faces = static_cast<std::size_t>(mesh.faceCount());
    plain.counts.resize(faces);
    plain.indices.reserve(static_cast<std::size_t>(mesh.halfEdgeCount()));
    for (std::size_t j = 0; j < faces; ++j) {
        // A face's corner count comes from walking its loop, and the indices are appended in the
        // same walk, so counts and indices stay in step.
        int corners = 0;
        for (HalfEdgeId h : mesh.faceLoop(FaceId(static_cast<std::uint32_t>(j)))) {
            plain.indices.push_back(static_cast<int>(mesh.origin(h).index()));
            ++corners;
        }
        plain.counts[j] = corners;
    }
    return plain;
}

py::tuple toNumpy(PlainMesh&& plain) {
    const auto vertices = static_cast<py::ssize_t>(plain.xyz.size() / 3);
    py::array positions = adopt(std::move(plain.xyz), {vertices, 3});
    const auto faces = static_cast<py::ssize_t>(plain.counts.size());
    bool uniform = faces > 0;
    for (const int n : plain.counts) {
        uniform = uniform && n == plain.counts.front();
    }
    // Counts 4, 4, 4 give a (3, 4) table, while 3, 4 take the ragged form below. With no faces the
    // table is (0, 3), so it still has two dimensions.
    if (uniform || faces == 0) {
        const py::ssize_t corners = faces > 0 ? plain.counts.front() : 3;
        return py::make_tuple(positions, adopt(std::move(plain.indices), {faces, corners}));
    }
    // Running sums with a leading 0: counts 3, 4, 3 give offsets 0, 3, 7, 10, the last being the
    // number of indices.
    std::vector<std::int64_t> offsets(plain.counts.size() + 1, 0);
    for (std::size_t j = 0; j < plain.counts.size(); ++j) {
        offsets[j + 1] = offsets[j] + plain.counts[j];
    }
    const auto corners = static_cast<py::ssize_t>(plain.indices.size());
    py::tuple ragged =
        py::make_tuple(adopt(std::move(offsets), {faces + 1}), adopt(std::move(plain.indices), {corners}));
    return py::make_tuple(positions, ragged);
}

PlainMesh fromNumpy(const py::handle& vertices, const py::handle& faces) {
    PlainMesh plain;
    const auto positions = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(vertices);
    if (!positions || positions.ndim() != 2 || positions.shape(1) != 3) {
        throw py::value_error("vertices must be an array of shape (n, 3)");
    }
    plain.xyz.assign(positions.data(), positions.data() + positions.size());

    // Any tuple of two is read as (offsets, indices), so a table of two faces has to come as a
    // list or an array, not as a tuple of two rows.
    if (py::isinstance<py::tuple>(faces) && py::len(faces) == 2) {
        const py::tuple pair = py::reinterpret_borrow<py::tuple>(faces);
        const py::array offsetArray = py::array::ensure(pair[0]);
        const py::array indexArray = py::array::ensure(pair[1]);
        if (!offsetArray || !indexArray || offsetArray.ndim() != 1 || indexArray.ndim() != 1 ||
            offsetArray.size() < 1) {
            throw py::value_error("faces as (offsets, indices) need two 1-D arrays, offsets with m + 1 entries");
        }
        const std::vector<int> offsets = int32Values(offsetArray, "face offsets");
        plain.indices = int32Values(indexArray, "face indices");
        if (offsets.front() != 0 || static_cast<std::size_t>(offsets.back()) != plain.indices.size()) {
            throw py::value_error("face offsets must start at 0 and end at the number of indices");
        }
        plain.counts.resize(offsets.size() - 1);
        for (std::size_t j = 0; j + 1 < offsets.size(); ++j) {
            // A decreasing offset shows as a count below one, which the document refuses.
            plain.counts[j] = offsets[j + 1] - offsets[j];
        }
        return plain;
    }
    const py::array table = py::array::ensure(faces);
    if (!table || table.ndim() != 2) {
        throw py::value_error("faces must be an array of shape (m, k) or a pair (offsets, indices)");
    }
    // The values come out row by row whatever the array's memory layout, so each run of k indices
    // is one face.
    plain.indices = int32Values(table, "face indices");
    plain.counts.assign(static_cast<std::size_t>(table.shape(0)), static_cast<int>(table.shape(1)));
    return plain;
}

}  // namespace tessary::python
