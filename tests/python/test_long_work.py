"""Long commands from Python: progress on the calling thread, and Ctrl+C (or any exception
from the progress callable) stopping the command with the document as it was."""
import os
import signal
import threading

import numpy as np
import pytest

import tessary
from conftest import checked, mesh


def grid(n):
    """A flat n x n grid of squares, each cut in two: 2 n^2 triangles."""
    xs, ys = np.meshgrid(np.arange(n + 1, dtype=float), np.arange(n + 1, dtype=float))
    vertices = np.column_stack([xs.ravel(), ys.ravel(), np.zeros(xs.size)])
    corner = (np.arange(n)[:, None] * (n + 1) + np.arange(n)[None, :]).ravel()
    lower = np.column_stack([corner, corner + 1, corner + n + 2])
    upper = np.column_stack([corner, corner + n + 2, corner + n + 1])
    return vertices, np.concatenate([lower, upper])


@pytest.fixture(scope="module")
def million_faces():
    vertices, faces = grid(708)
    assert len(faces) >= 1_000_000
    return vertices, faces


def stop_with_ctrl_c(fraction):
    os.kill(os.getpid(), signal.SIGINT)


def stop_with_keyboard_interrupt(fraction):
    raise KeyboardInterrupt


@pytest.mark.parametrize("stop", [stop_with_ctrl_c, stop_with_keyboard_interrupt])
def test_interrupted_loop_step_leaves_the_saved_bytes_unchanged(tmp_path, million_faces, stop):
    doc = tessary.from_arrays(*million_faces)
    doc.save(str(tmp_path / "before.off"))
    seen = []

    def progress(fraction):
        seen.append(fraction)
        if fraction >= 0.5:
            stop(fraction)

    with pytest.raises(KeyboardInterrupt):
        doc.subdivide("loop", progress=progress)
    # It stopped half-way, at the first report past the middle.
    assert seen[-1] >= 0.5 and seen[-1] < 1.0 and seen == sorted(seen)
    assert not doc.can_undo
    doc.save(str(tmp_path / "after.off"))
    assert (tmp_path / "after.off").read_bytes() == (tmp_path / "before.off").read_bytes()
    # And the document still works.
    doc.subdivide("loop")
    assert checked(doc).info()["faces"] == 4 * len(million_faces[1])


def test_an_exception_from_the_callable_stops_every_kind_of_command(tmp_path):
    class Stop(Exception):
        pass

    def stop(fraction):
        raise Stop

    doc = tessary.open(mesh("cow.off"))
    doc.save(str(tmp_path / "before.off"))
    commands = [lambda p: doc.subdivide("catmull-clark", progress=p), lambda p: doc.decimate(1000, progress=p),
                lambda p: doc.perturb(0.1, seed=1, progress=p), lambda p: doc.normalize(progress=p)]
    for command in commands:
        with pytest.raises(Stop):
            command(stop)
    with pytest.raises(Stop):
        doc.save(str(tmp_path / "before.off"), progress=stop)
    with pytest.raises(Stop):
        doc.export(str(tmp_path / "never.stl"), progress=stop)
    with pytest.raises(Stop):
        tessary.open(mesh("cow.off"), progress=stop)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["before.off"]
    doc.save(str(tmp_path / "after.off"))
    assert (tmp_path / "after.off").read_bytes() == (tmp_path / "before.off").read_bytes()
    assert not doc.can_undo


def test_progress_is_reported_on_the_calling_thread_up_to_the_end():
    threads, fractions = set(), []

    def progress(fraction):
        threads.add(threading.get_ident())
        fractions.append(fraction)

    def work():
        doc = tessary.open(mesh("fandisk.off"), progress=progress)
        doc.subdivide("loop", progress=progress)

    caller = threading.Thread(target=work)
    caller.start()
    caller.join()
    assert threads == {caller.ident}
    assert fractions[-1] == 1.0 and len(fractions) > 10 and all(0.0 < f <= 1.0 for f in fractions)


def test_the_callable_cannot_use_its_own_document():
    doc = tessary.open(mesh("fandisk.off"))
    with pytest.raises(RuntimeError, match="progress callable cannot use it"):
        doc.subdivide("loop", progress=lambda fraction: doc.info())
    assert doc.info()["faces"] == 12946
