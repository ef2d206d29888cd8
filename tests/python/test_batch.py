"""examples/batch.py on a small local Dask cluster: the bytes tessary-cli writes, file by file,
and a broken file reported without losing the others."""
import os
import pathlib
import shutil
import subprocess
import sys

import pytest

from conftest import MESHES, run_cli

BATCH = pathlib.Path(os.environ["TESSARY_EXAMPLES_DIR"]) / "batch.py"
STEPS = ["--subdivide", "catmull-clark", "--seed", "7", "--perturb", "0.001"]


def run_batch(*args):
    done = subprocess.run([sys.executable, str(BATCH), *map(str, args)], capture_output=True, text=True,
                          check=False, env=dict(os.environ))
    return done.returncode, done.stderr


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    """The 20 smallest sample meshes the steps run on, and one file that is no mesh."""
    folder = tmp_path_factory.mktemp("meshes")
    regular = [p for p in sorted(MESHES.glob("*.off"), key=lambda p: p.stat().st_size)
               if "Regular: yes" in run_cli(p, "--info")[1]][:20]
    assert len(regular) == 20
    for p in regular:
        shutil.copy(p, folder)
    (folder / "broken.off").write_text("OFF\n3 1 0\n0 0 0\n1 0 0\n")
    return folder


def test_batch_writes_what_the_cli_writes_and_reports_the_broken_file(tmp_path, folder):
    out = tmp_path / "out"
    status, err = run_batch(folder, out, "--steps", " ".join(STEPS), "--workers", "2")
    assert status == 1, err
    # The bar went all the way, and only the broken file failed, with tessary-cli's reason.
    assert "] 21/21 meshes" in err
    cli_status, _, cli_err = run_cli(folder / "broken.off", *STEPS)
    assert cli_status == 2
    failures = [line for line in err.splitlines() if line.startswith("broken.off: ")]
    assert failures == ["broken.off: " + cli_err.removeprefix("tessary-cli: ").rstrip("\n")]
    assert "20 of 21 meshes written" in err

    written = sorted(p.name for p in out.iterdir())
    assert written == sorted(p.name for p in folder.iterdir() if p.name != "broken.off")
    for name in written:
        cli_status, _, cli_err = run_cli(folder / name, *STEPS, "--save", tmp_path / "cli.off")
        assert cli_status == 0, cli_err
        assert (out / name).read_bytes() == (tmp_path / "cli.off").read_bytes(), name


def test_a_refused_step_is_reported_with_the_windows_reason(tmp_path):
    folder = tmp_path / "in"
    folder.mkdir()
    for name in ["gv-cube.off", "gv-tetra.off"]:
        shutil.copy(MESHES / name, folder)
    status, err = run_batch(folder, tmp_path / "out", "--steps", "--subdivide loop", "--workers", "1")
    assert status == 1
    assert "gv-cube.off: --subdivide loop: refused: Needs a triangle mesh" in err.splitlines()
    assert sorted(p.name for p in (tmp_path / "out").iterdir()) == ["gv-tetra.off"]


@pytest.mark.parametrize("steps,words", [("--explode", "unknown step '--explode'"), ("--decimate", "needs a value"),
                                         ("--save x.off", "unknown step '--save'")])
def test_wrong_steps_stop_before_any_work(tmp_path, folder, steps, words):
    status, err = run_batch(folder, tmp_path / "out", "--steps", steps)
    assert status == 2 and words in err
    assert not (tmp_path / "out").exists()


# The scheduler's own event loop, started from this thread, says so.
@pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")
def test_an_existing_scheduler_takes_the_tasks(tmp_path):
    from dask.distributed import LocalCluster

    folder = tmp_path / "in"
    folder.mkdir()
    shutil.copy(MESHES / "gv-icosa.off", folder)
    # Workers in this process: the tasks can only have run on this cluster.
    with LocalCluster(n_workers=1, processes=False, protocol="tcp", host="127.0.0.1",
                      dashboard_address=None) as cluster:
        status, err = run_batch(folder, tmp_path / "out", "--steps", "--subdivide butterfly",
                                "--scheduler", cluster.scheduler_address)
        ran_here = "tessary" in cluster.scheduler.task_prefixes
    assert status == 0, err
    assert ran_here
    cli_status, _, _ = run_cli(folder / "gv-icosa.off", "--subdivide", "butterfly", "--save", tmp_path / "cli.off")
    assert cli_status == 0
    assert (tmp_path / "out" / "gv-icosa.off").read_bytes() == (tmp_path / "cli.off").read_bytes()
