"""Shared by the module's tests: where tessary-cli and the sample meshes are, and a way to run
the one beside the other. ctest sets the paths (tests/python/CMakeLists.txt)."""
import os
import pathlib
import subprocess

import pytest

import tessary

CLI = os.environ["TESSARY_CLI"]
MESHES = pathlib.Path(os.environ["TESSARY_TEST_DATA_DIR"]) / "meshes"


def mesh(name):
    return str(MESHES / name)


def run_cli(*args):
    """tessary-cli with these arguments: (exit status, standard output, standard error)."""
    done = subprocess.run([CLI, *map(str, args)], capture_output=True, text=True, check=False)
    return done.returncode, done.stdout, done.stderr


def checked(doc):
    """Fails on a broken half-edge structure; the invariant check follows every command."""
    problem = doc.validate()
    assert problem == "", problem
    return doc


@pytest.fixture
def sample():
    return mesh
