"""Separate documents in separate threads at once."""
import threading

import pytest

import tessary
from conftest import checked, mesh

# Only a guard against a hang if something is broken; nothing here waits on time otherwise.
GUARD = 120


def test_two_documents_subdivide_at_the_same_moment(tmp_path):
    docs = [tessary.open(mesh("fandisk.off")), tessary.open(mesh("fandisk.off"))]
    # Each command, once under way, waits at its first report for the other to be under way
    # too: both can only finish if both ran at the same time.
    under_way = [threading.Event(), threading.Event()]
    errors = []

    def subdivide(i):
        def progress(fraction):
            under_way[i].set()
            if not under_way[1 - i].wait(GUARD):
                raise AssertionError("the other command never got under way")

        try:
            docs[i].subdivide("loop", progress=progress)
        except BaseException as error:  # noqa: B036, reported below
            errors.append(error)

    threads = [threading.Thread(target=subdivide, args=(i,)) for i in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert errors == []
    for i, doc in enumerate(docs):
        checked(doc).save(str(tmp_path / f"{i}.off"))
    assert (tmp_path / "0.off").read_bytes() == (tmp_path / "1.off").read_bytes()


def test_one_document_from_two_threads_runs_one_command_after_the_other():
    doc = tessary.open(mesh("gv-icosa.off"))
    threads = [threading.Thread(target=doc.subdivide, args=("4-split",)) for _ in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert checked(doc).info()["faces"] == 20 * 16
    doc.undo()
    doc.undo()
    assert doc.info()["faces"] == 20
    with pytest.raises(tessary.Refused):
        doc.undo()
