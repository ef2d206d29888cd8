"""Every method of a document against tessary-cli on the sample meshes: the same saved bytes,
the same refusals, the same errors."""
import pathlib

import pytest

import tessary
from conftest import checked, mesh, run_cli

# Meshes of each kind the commands tell apart.
MESHES = [
    "eight.off",             # closed triangles
    "mesh_with_border.off",  # triangles with a boundary
    "gv-cube.off",           # closed quads
    "gv-tref.off",           # quads with a boundary
    "gv-dodec.off",          # closed pentagons
    "gv-cam.off",            # not regular
]

MATRIX = [[0.5, 0.25, 0.0], [-0.25, 1.5, 0.125], [0.0, 0.0, 2.0]]
TRANSLATION = [1.0, -2.0, 0.5]

# (name, tessary-cli steps, the same as calls on a document)
CASES = [(f"subdivide-{s}", ["--subdivide", s], lambda d, s=s: d.subdivide(s)) for s in tessary.SCHEMES] + [
    ("decimate-half", None, None),  # the target depends on the mesh; filled in below
    ("decimate-4", ["--decimate", "4"], lambda d: d.decimate(4)),
    ("perturb", ["--seed", "7", "--perturb", "0.01"], lambda d: d.perturb(0.01, seed=7)),
    ("seed-then-perturb", ["--seed", "3", "--perturb", "0.2"], lambda d: (d.seed(3), d.perturb(0.2))),
    ("normalize", ["--normalize"], lambda d: d.normalize()),
    ("transform", ["--transform", "0.5 0.25 0 -0.25 1.5 0.125 0 0 2 1 -2 0.5"],
     lambda d: d.transform(MATRIX, TRANSLATION)),
    ("tessellate", ["--tessellate"], lambda d: d.tessellate()),
    ("undo-redo", ["--subdivide", "catmull-clark", "--undo", "--redo"],
     lambda d: (d.subdivide("catmull-clark"), d.undo(), d.redo())),
    ("undo-nothing", ["--undo"], lambda d: d.undo()),
    ("redo-nothing", ["--normalize", "--redo"], lambda d: (d.normalize(), d.redo())),
    ("flat", ["--flat", "--subdivide", "quad-split"],
     lambda d: (setattr(d, "flat_shading", True), d.subdivide("quad-split"))),
]

# What tessary-cli says for each refusal the module names.
CLI_REFUSALS = {
    "no_faces": "The mesh has no faces.",
    "not_regular": "the mesh is not regular",
    "not_closed": "the mesh is not closed",
    "not_triangles": "the mesh is not a triangle mesh",
    "already_triangles": "the mesh is already a triangle mesh",
    "target_out_of_range": "Unable to decimate mesh to requested number of triangles.",
    "nothing_to_undo": "Nothing to undo.",
    "nothing_to_redo": "Nothing to redo.",
}


def case_steps(name, steps, call, path):
    if name != "decimate-half":
        return steps, call
    half = tessary.open(path).info()["faces"] // 2
    return ["--decimate", str(half)], lambda d: d.decimate(half)


@pytest.mark.parametrize("mesh_name", MESHES)
@pytest.mark.parametrize("name,steps,call", CASES, ids=[c[0] for c in CASES])
def test_command_saves_what_the_cli_saves(tmp_path, mesh_name, name, steps, call):
    path = mesh(mesh_name)
    steps, call = case_steps(name, steps, call, path)
    expected = tmp_path / "cli.off"
    status, _, err = run_cli(path, *steps, "--save", expected)

    doc = tessary.open(path)
    got = tmp_path / "module.off"
    if status == 3:
        with pytest.raises(tessary.Refused) as refused:
            call(doc)
        assert CLI_REFUSALS[refused.value.code] in err
        assert refused.value.reason == str(refused.value) and refused.value.reason
        return
    assert status == 0, err
    call(checked(doc))
    checked(doc).save(str(got))
    assert got.read_bytes() == expected.read_bytes()


@pytest.mark.parametrize("mesh_name", ["eight.off", "gv-dodec.off", "gv-cam.off"])
def test_exports_write_what_the_cli_writes(tmp_path, mesh_name):
    path = mesh(mesh_name)
    exports = [("--export-ply", "m.ply", {}), ("--export-obj", "m.obj", {}), ("--export-points", "m.pts", {}),
               ("--save", "m.off", {}), ("--export-stl", "m.stl", {}), ("--export-stl-ascii", "a.stl", {"ascii": True})]
    cli_dir, module_dir = tmp_path / "cli", tmp_path / "module"
    cli_dir.mkdir()
    module_dir.mkdir()
    args = ["--subdivide", "loop"] if mesh_name == "eight.off" else []
    for option, file, _ in exports:
        args += [option, cli_dir / file]
    status, _, err = run_cli(path, *args)

    doc = tessary.open(path)
    if mesh_name == "eight.off":
        doc.subdivide("loop")
    for option, file, keywords in exports:
        target = str(module_dir / file)
        if option == "--save":
            doc.save(target)
        elif not (cli_dir / file).exists() and status == 3:
            with pytest.raises(tessary.Refused) as refused:
                doc.export(target, **keywords)
            assert refused.value.code == "not_triangles" and CLI_REFUSALS["not_triangles"] in err
            break
        else:
            doc.export(target, **keywords)
    for file in sorted(p.name for p in cli_dir.iterdir()):
        assert (module_dir / file).read_bytes() == (cli_dir / file).read_bytes(), file
    assert sorted(p.name for p in module_dir.iterdir()) == sorted(p.name for p in cli_dir.iterdir())


def test_save_makes_the_path_the_documents_file(tmp_path):
    doc = tessary.open(pathlib.Path(mesh("gv-tetra.off")))  # any path-like
    doc.normalize()
    assert doc.modified
    doc.save(tmp_path / "renamed.off")
    assert (doc.name, doc.path, doc.modified) == ("renamed", str(tmp_path / "renamed.off"), False)
    # An ASCII STL carries the mesh name, which now follows the saved file.
    status, _, err = run_cli(mesh("gv-tetra.off"), "--normalize", "--save", tmp_path / "renamed.off",
                             "--export-stl-ascii", tmp_path / "cli.stl")
    assert status == 0, err
    doc.export(str(tmp_path / "module.stl"), ascii=True)
    assert (tmp_path / "module.stl").read_bytes() == (tmp_path / "cli.stl").read_bytes()


@pytest.mark.parametrize("mesh_name", ["eight.off", "gv-dodec.off", "gv-cam.off", "gv-tref.off"])
def test_info_matches_the_cli(mesh_name):
    status, out, _ = run_cli(mesh(mesh_name), "--info")
    assert status == 0
    doc = tessary.open(mesh(mesh_name))
    assert doc.info_text() == out
    info = doc.info()
    lines = dict(line.split(": ", 1) for line in out.splitlines())
    assert (str(info["vertices"]), str(info["faces"]), str(info["edges"])) == (
        lines["Vertices"], lines["Faces"], lines["Edges"])
    assert info["kind"] == lines["Kind"]
    assert (info["closed"], info["regular"]) == (lines["Closed"] == "yes", lines["Regular"] == "yes")
    as_text = lambda p: "(%s)" % ", ".join("%.3f" % c for c in p)  # noqa: E731
    assert (as_text(info["bbox"][0]), as_text(info["bbox"][1])) == (lines["Min Corner"], lines["Max Corner"])
    assert as_text(info["centroid"]) == lines["Centroid"]


@pytest.mark.parametrize("mesh_name", ["eight.off", "holes.off", "gv-tref.off", "gv-vertcube.off"])
def test_info_has_the_figures_cli_stats_prints(mesh_name):
    status, out, _ = run_cli(mesh(mesh_name), "--stats")
    assert status == 0
    lines = dict(line.split(": ", 1) for line in out.splitlines())
    info = tessary.open(mesh(mesh_name)).info()
    counts = {"Components": "components", "Unreferenced vertices": "unreferenced_vertices",
              "Boundary edges": "boundary_edges", "Boundary loops": "boundary_loops",
              "Non-manifold edges": "non_manifold_edges", "Misoriented edges": "misoriented_edges",
              "Non-manifold vertices": "non_manifold_vertices", "Genus": "genus"}
    for label, key in counts.items():
        assert ("-" if info[key] is None else str(info[key])) == lines[label], label
    assert "%.9g" % info["area"] == lines["Area"]
    assert ("-" if info["volume"] is None else "%.9g" % info["volume"]) == lines["Volume"]
    assert info["colors"] == lines["Colors"]


@pytest.mark.parametrize("mesh_name", ["gv-hypercube.off", "missing.off"])
def test_read_errors_carry_the_cli_message_and_line(mesh_name):
    status, _, err = run_cli(mesh(mesh_name))
    assert status == 2
    with pytest.raises(tessary.ReadError) as error:
        tessary.open(mesh(mesh_name))
    assert err == f"tessary-cli: {error.value}\n"
    if mesh_name == "gv-hypercube.off":
        assert error.value.line == 1 and error.value.message.startswith("a 4-dimensional mesh")
    assert error.value.path == mesh(mesh_name)


def test_failed_write_keeps_the_old_file_and_says_why(tmp_path):
    target = tmp_path / "no-such-folder" / "out.off"
    status, _, err = run_cli(mesh("gv-tetra.off"), "--save", target)
    assert status == 4
    doc = tessary.open(mesh("gv-tetra.off"))
    with pytest.raises(tessary.WriteError) as error:
        doc.save(str(target))
    assert err == f"tessary-cli: --save {target}: {error.value.message}\n"
    assert isinstance(error.value, OSError)


def test_wrong_arguments_are_python_errors(tmp_path):
    doc = tessary.open(mesh("gv-tetra.off"))
    with pytest.raises(ValueError, match="unknown subdivision scheme"):
        doc.subdivide("spline")
    with pytest.raises(ValueError, match="3x3"):
        doc.transform([[1, 0], [0, 1]])
    with pytest.raises(ValueError, match="cannot tell the format"):
        doc.export(str(tmp_path / "mesh.xyz"))
    with pytest.raises(ValueError, match="ascii"):
        doc.export(str(tmp_path / "mesh.ply"), ascii=True)
    assert not list(tmp_path.iterdir())


def test_a_decimation_that_stops_early_warns_as_the_cli_does(tmp_path):
    # A torus of genus two cannot shrink to four faces: it stops above the target.
    status, _, err = run_cli(mesh("eight.off"), "--decimate", "4", "--save", tmp_path / "cli.off")
    assert status == 0 and "stopped at" in err
    doc = tessary.open(mesh("eight.off"))
    with pytest.warns(tessary.IncompleteWarning) as warned:
        doc.decimate(4)
    assert err == f"tessary-cli: --decimate 4: {warned[0].message}\n"
    doc.save(str(tmp_path / "module.off"))
    assert (tmp_path / "module.off").read_bytes() == (tmp_path / "cli.off").read_bytes()


def test_help_lists_the_commands():
    text = tessary.__doc__ + "".join(getattr(tessary.Document, m).__doc__ or "" for m in dir(tessary.Document))
    for command in ["subdivide", "decimate", "perturb", "normalize", "transform", "tessellate", "undo", "redo",
                    "save", "export", "info", "arrays", "from_arrays"]:
        assert command in text
    stub = pathlib.Path(tessary.__file__).with_name("tessary.pyi").read_text()
    for name in [m for m in dir(tessary.Document) if not m.startswith("_")] + ["open", "from_arrays"]:
        assert f"def {name}(" in stub or f"    {name}:" in stub, name


@pytest.mark.parametrize("ext", ["ply", "obj"])
def test_colors_are_written_when_asked_as_the_cli_writes_them(tmp_path, ext):
    # Vertex colours, which both formats keep.
    path = tmp_path / "coloured.off"
    path.write_text("COFF\n4 2 0\n0 0 0 1 0 0\n1 0 0 0 255 0\n1 1 0 0.2 0.4 0.6\n0 1 0 7 8 9\n3 0 1 2\n3 0 2 3\n")
    option = "--export-" + ext
    for flag, keywords in (([], {}), (["--colors"], {"colors": True})):
        expected = tmp_path / f"cli{len(flag)}.{ext}"
        status, _, err = run_cli(path, *flag, option, expected)
        assert status == 0, err
        got = tmp_path / f"module{len(flag)}.{ext}"
        checked(tessary.open(str(path))).export(str(got), **keywords)
        assert got.read_bytes() == expected.read_bytes()
    assert (tmp_path / f"module1.{ext}").read_bytes() != (tmp_path / f"module0.{ext}").read_bytes()


def test_colors_keyword_is_for_formats_that_keep_colours(tmp_path):
    doc = tessary.open(mesh("gv-tetra.off"))
    for name in ("mesh.stl", "mesh.off", "mesh.pts"):
        with pytest.raises(ValueError, match="colors=True"):
            doc.export(str(tmp_path / name), colors=True)
    assert not list(tmp_path.iterdir())
