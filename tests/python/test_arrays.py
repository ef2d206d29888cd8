"""Meshes as numpy arrays, out of a document and into a new one."""
import numpy as np
import pytest

import tessary
from conftest import checked, mesh

TETRA = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]], dtype=np.float64)
TETRA_FACES = np.array([[0, 2, 1], [0, 1, 3], [0, 3, 2], [1, 2, 3]])


@pytest.mark.parametrize("mesh_name,flat", [("eight.off", False), ("gv-cube.off", True), ("gv-abstr.off", False),
                                            ("mesh_with_border.off", True), ("gv-cam.off", False)])
def test_arrays_rebuild_the_opened_mesh_byte_for_byte(tmp_path, mesh_name, flat):
    doc = tessary.open(mesh(mesh_name))
    doc.flat_shading = flat
    rebuilt = checked(tessary.from_arrays(*doc.arrays(), name=doc.name))
    rebuilt.flat_shading = flat
    doc.save(str(tmp_path / "opened.off"))
    rebuilt.save(str(tmp_path / "rebuilt.off"))
    assert (tmp_path / "rebuilt.off").read_bytes() == (tmp_path / "opened.off").read_bytes()
    # The arrays hold positions and faces only, so the colours stay with the opened file.
    without_colors = lambda info: {k: v for k, v in info.items() if k != "colors"}  # noqa: E731
    assert without_colors(rebuilt.info()) == without_colors(doc.info())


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
