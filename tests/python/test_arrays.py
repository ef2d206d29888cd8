"""Meshes as numpy arrays, out of a document and into a new one."""
import numpy as np
import pytest

import tessary
from conftest import checked, mesh

TETRA = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]], dtype=np.float64)
TETRA_FACES = np.array([[0, 2, 1], [0, 1, 3], [0, 3, 2], [1, 2, 3]])


@pytest.mark.parametrize("mesh_name,flat", [("eight.off", False), ("gv-cube.off", True), ("gv-abstr.off", False),
                                            ("mesh_with_border.off", True), ("gv-cam.off", False),
                                            ("gv-vertcube.off", False), ("gv-facecube.off", True),
                                            ("gv-tetra.off", False)])
def test_arrays_rebuild_the_opened_mesh_byte_for_byte(tmp_path, mesh_name, flat):
    doc = tessary.open(mesh(mesh_name))
    doc.flat_shading = flat
    vertex_colors, face_colors = doc.colors()
    rebuilt = checked(tessary.from_arrays(*doc.arrays(), vertex_colors=vertex_colors, face_colors=face_colors,
                                          name=doc.name))
    rebuilt.flat_shading = flat
    for name, write in [("off", lambda d, path: d.save(path)),
                        ("ply", lambda d, path: d.export(path, colors=True))]:
        write(doc, str(tmp_path / f"opened.{name}"))
        write(rebuilt, str(tmp_path / f"rebuilt.{name}"))
        assert (tmp_path / f"rebuilt.{name}").read_bytes() == (tmp_path / f"opened.{name}").read_bytes(), name
    assert rebuilt.info() == doc.info()


def test_arrays_come_in_the_files_order_and_shape():
    vertices, faces = tessary.open(mesh("gv-tetra.off")).arrays()
    lines = open(mesh("gv-tetra.off")).read().split("\n")
    counts = [int(n) for n in lines[1].split()]
    first = np.array([float(x) for x in lines[2].split()])
    assert vertices.dtype == np.float64 and vertices.shape == (counts[0], 3)
    assert np.array_equal(vertices[0], first)
    assert faces.dtype == np.int32 and faces.shape == (counts[1], 3)
    assert list(faces[0]) == [int(i) for i in lines[2 + counts[0]].split()[1:4]]


def test_mixed_faces_come_as_offsets_and_indices():
    doc = tessary.open(mesh("gv-dodec.off"))
    doc.subdivide("doo-sabin")  # pentagons, triangles and quads
    vertices, (offsets, indices) = doc.arrays()
    counts = np.diff(offsets)
    assert offsets.dtype == np.int64 and indices.dtype == np.int32
    assert offsets[0] == 0 and offsets[-1] == len(indices) == doc.info()["edges"] * 2
    assert set(counts) == {3, 4, 5} and len(counts) == doc.info()["faces"]
    again = checked(tessary.from_arrays(vertices, (offsets, indices)))
    v2, (o2, i2) = again.arrays()
    assert np.array_equal(v2, vertices) and np.array_equal(o2, offsets) and np.array_equal(i2, indices)


def test_full_precision_survives_the_round_trip():
    # A subdivided mesh holds doubles no file keeps; the arrays keep them all.
    doc = tessary.open(mesh("gv-icosa.off"))
    doc.subdivide("butterfly")
    doc.perturb(0.001, seed=11)
    vertices, faces = doc.arrays()
    assert not np.array_equal(vertices, vertices.astype(np.float32).astype(np.float64))
    again_vertices, again_faces = checked(tessary.from_arrays(vertices, faces)).arrays()
    assert np.array_equal(again_vertices, vertices) and np.array_equal(again_faces, faces)


def test_built_document_runs_commands_and_saves(tmp_path):
    doc = checked(tessary.from_arrays(TETRA.astype(np.float32), TETRA_FACES.astype(np.uint8), name="tet"))
    assert (doc.name, doc.path) == ("tet", "")
    assert doc.info()["kind"] == "Triangles" and doc.info()["closed"] and doc.info()["regular"]
    doc.subdivide("loop")
    checked(doc)
    assert doc.info()["faces"] == 16
    doc.undo()
    assert doc.info()["faces"] == 4


def test_non_manifold_arrays_build_an_irregular_mesh_as_a_file_would():
    # Three triangles on one edge: the reader takes it, marked not regular.
    vertices = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, -1, 0], [0, 0, 1]], dtype=float)
    doc = checked(tessary.from_arrays(vertices, np.array([[0, 1, 2], [1, 0, 3], [0, 1, 4]])))
    assert not doc.info()["regular"]
    with pytest.raises(tessary.Refused) as refused:
        doc.decimate(2)
    assert refused.value.code == "not_regular"


@pytest.mark.parametrize("vertices,faces,error,words", [
    (TETRA, np.array([[0, 1, 4]]), tessary.ReadError, "face 0 names vertex 4, outside 0..3"),
    (TETRA, np.array([[0, -1, 2]]), tessary.ReadError, "names vertex -1"),
    (TETRA, (np.array([0, 3, 3]), np.array([0, 1, 2])), tessary.ReadError, "face 1 has 0 corners"),
    (TETRA, (np.array([0, 2]), np.array([0, 1, 2])), ValueError, "end at the number of indices"),
    (np.array([[0, 0, np.nan], [1, 0, 0], [0, 1, 0]]), np.array([[0, 1, 2]]), tessary.ReadError,
     "vertex 0 has a coordinate that is not finite"),
    (np.array([[0, 0, 1e39], [1, 0, 0], [0, 1, 0]]), np.array([[0, 1, 2]]), tessary.ReadError, "32-bit float"),
    (np.zeros((0, 3)), np.zeros((0, 3), dtype=int), tessary.ReadError, "no vertices"),
    (TETRA[:, :2], TETRA_FACES, ValueError, "shape \\(n, 3\\)"),
    (TETRA, np.array([0, 1, 2]), ValueError, "shape \\(m, k\\)"),
    (TETRA, TETRA_FACES.astype(float), TypeError, "must be integers"),
    (TETRA, np.array([[0, 1, 2**40]]), ValueError, "beyond 32 bits"),
])
def test_arrays_that_make_no_mesh_are_refused(vertices, faces, error, words):
    with pytest.raises(error, match=words) as raised:
        tessary.from_arrays(vertices, faces)
    if error is tessary.ReadError:
        assert raised.value.line is None


QUAD_FACES = np.array([[0, 1, 2, 3]])
SQUARE = np.array([[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]], dtype=np.float64)


def test_colors_are_none_where_the_mesh_has_none():
    vertex_colors, face_colors = tessary.open(mesh("eight.off")).colors()
    assert vertex_colors is None and face_colors is None
    vertex_colors, face_colors = tessary.open(mesh("gv-vertcube.off")).colors()
    assert face_colors is None and vertex_colors.dtype == np.uint8 and vertex_colors.shape == (8, 4)


def test_colours_given_come_back_and_survive_a_ply_file(tmp_path):
    vertex_colors = np.array([[255, 0, 0, 255], [0, 255, 0, 128], [0, 0, 255, 0], [1, 2, 3, 4]], dtype=np.uint8)
    face_colors = np.array([[10, 20, 30, 40]], dtype=np.uint8)
    doc = checked(tessary.from_arrays(SQUARE, QUAD_FACES, vertex_colors=vertex_colors, face_colors=face_colors))
    assert doc.info()["colors"] == "vertex and face"
    # A strided view reads as the values it shows.
    strided = np.repeat(vertex_colors, 2, axis=1)[:, ::2]
    assert np.array_equal(tessary.from_arrays(SQUARE, QUAD_FACES, vertex_colors=strided).colors()[0], vertex_colors)
    assert np.array_equal(doc.colors()[0], vertex_colors) and np.array_equal(doc.colors()[1], face_colors)
    doc.export(str(tmp_path / "square.ply"), colors=True)
    # The file may list the vertices in another order: each keeps its colour.
    opened = tessary.open(str(tmp_path / "square.ply"))
    again_vertex, again_face = opened.colors()
    by_position = lambda positions, colors: {tuple(p): tuple(c) for p, c in zip(positions, colors)}  # noqa: E731
    assert by_position(opened.arrays()[0], again_vertex) == by_position(SQUARE, vertex_colors)
    assert np.array_equal(again_face, face_colors)
    # The document kept its own colours, not a view of the caller's array.
    vertex_colors[0] = 0
    assert list(doc.colors()[0][0]) == [255, 0, 0, 255]


def test_float_colours_round_as_a_ply_file_of_the_same_floats(tmp_path):
    # Half steps, ends and values between: where rounding or clamping goes wrong first.
    values = np.array([[0.0, 1.0, 0.5 / 255, 1.5 / 255], [127.5 / 255, 0.5, 0.999, 1e-9],
                       [254.5 / 255, 0.25, 0.75, 0.1], [0.2, 0.3, 0.4, 0.6]], dtype=np.float32)
    lines = ["ply", "format ascii 1.0", "element vertex 4", "property float x", "property float y",
             "property float z", "property float red", "property float green", "property float blue",
             "property float alpha", "element face 1", "property list uchar int vertex_indices", "end_header"]
    lines += [" ".join(repr(float(x)) for x in [*p, *c]) for p, c in zip(SQUARE, values)] + ["4 0 1 2 3", ""]
    (tmp_path / "floats.ply").write_text("\n".join(lines))
    from_file = tessary.open(str(tmp_path / "floats.ply")).colors()[0]
    from_floats = tessary.from_arrays(SQUARE, QUAD_FACES, vertex_colors=values).colors()[0]
    assert np.array_equal(from_floats, from_file)
    assert list(from_floats[0]) == [0, 255, 1, 2]


@pytest.mark.parametrize("vertex_colors,face_colors,words", [
    (np.zeros((4, 3), np.uint8), None, "vertex_colors must be .* shape \\(4, 4\\).* not \\(4, 3\\)"),
    (np.zeros((3, 4), np.uint8), None, "shape \\(4, 4\\).* not \\(3, 4\\)"),
    (np.zeros(16, np.uint8), None, "not \\(16,\\)"),
    (None, np.zeros((2, 4), np.uint8), "face_colors must be .* shape \\(1, 4\\), one RGBA row per face"),
    (np.zeros((4, 4), np.int64), None, "uint8 array .* not int64"),
    (np.zeros((4, 4), np.uint16), None, "not uint16"),
    (None, [["red", "green", "blue", "alpha"]], "face_colors must be"),
    (np.full((4, 4), 255.0), None, "as floats must lie in 0..1, but vertex 0 holds 255.0"),
    (None, np.array([[0.0, 0.0, np.nan, 1.0]]), "face 0 holds nan"),
    (np.array([[0, 0, 0, 1], [0, 0, 0, 1], [0, 0, 0, 1], [0, 0, -0.1, 1]], float), None, "vertex 3 holds -0.1"),
])
def test_colours_of_another_shape_or_dtype_are_refused(vertex_colors, face_colors, words):
    with pytest.raises(ValueError, match=words):
        tessary.from_arrays(SQUARE, QUAD_FACES, vertex_colors=vertex_colors, face_colors=face_colors)
