#!/usr/bin/env python3
"""Runs the same steps over every mesh of a folder, one Dask task per file.

    batch.py FOLDER OUT --steps "--decimate 5000" [--scheduler ADDRESS] [--workers N]

Each result is saved as OUT/NAME.off, as `tessary-cli FILE STEPS --save OUT/NAME.off` would
save it. Without --scheduler the tasks run on a local cluster of this machine's cores; with it,
on the workers of an existing Dask scheduler (each worker needs the tessary module, and FOLDER
and OUT at the same paths, on a shared file system). A file that fails is reported with its
reason and the others go on; the exit status is 1 when any failed.
"""
import argparse
import os
import pathlib
import shlex
import sys

# The files the reader takes; any other file of the folder is left alone.
MESH_SUFFIXES = {".off", ".stl", ".ply", ".obj", ".gltf", ".glb", ".3mf", ".dae", ".fbx", ".3ds"}

# tessary-cli's steps that change the mesh or how it is saved, with the number of values each takes.
STEP_VALUES = {"--subdivide": 1, "--decimate": 1, "--perturb": 1, "--seed": 1, "--normalize": 0, "--transform": 1,
               "--tessellate": 0, "--undo": 0, "--redo": 0, "--smooth": 0, "--flat": 0, "--history-mb": 1}


def parse_steps(text):
    """'--decimate 5000 --normalize' -> [('--decimate', '5000'), ('--normalize', None)]; raises ValueError."""
    words = shlex.split(text)
    steps = []
    while words:
        option = words.pop(0)
        if option not in STEP_VALUES:
            raise ValueError(f"unknown step {option!r} (steps: {', '.join(sorted(STEP_VALUES))})")
        if STEP_VALUES[option] and not words:
            raise ValueError(f"{option} needs a value")
        steps.append((option, words.pop(0) if STEP_VALUES[option] else None))
    return steps


def apply_step(doc, option, value):
    if option == "--subdivide":
        doc.subdivide(value)
    elif option == "--decimate":
        doc.decimate(int(value))
    elif option == "--perturb":
        doc.perturb(float(value))
    elif option == "--seed":
        doc.seed(int(value))
    elif option == "--normalize":
        doc.normalize()
    elif option == "--transform":
        numbers = [float(x) for x in value.split()]
        if len(numbers) != 12:
            raise ValueError("--transform needs 12 numbers: m00 m01 m02 m10 m11 m12 m20 m21 m22 tx ty tz")
        doc.transform([numbers[0:3], numbers[3:6], numbers[6:9]], numbers[9:12])
    elif option == "--tessellate":
        doc.tessellate()
    elif option == "--undo":
        doc.undo()
    elif option == "--redo":
        doc.redo()
    elif option in ("--smooth", "--flat"):
        doc.flat_shading = option == "--flat"
    elif option == "--history-mb":
        doc.set_history_budget(int(value))


def process_file(path, steps, out_dir):
    """One task: (file name, None) when written, (file name, reason) when not. Runs on a worker."""
    import warnings

    import tessary

    name = pathlib.Path(path).name
    step = None
    try:
        with warnings.catch_warnings():
            # A decimation that stops above its target still saves what it reached.
            warnings.simplefilter("ignore", tessary.IncompleteWarning)
            doc = tessary.open(path)
            for step in steps:
                apply_step(doc, *step)
        doc.save(str(pathlib.Path(out_dir) / (pathlib.Path(path).stem + ".off")))
    except tessary.Refused as error:
        option, value = step
        return name, f"{option}{'' if value is None else ' ' + value}: refused: {error}"
    except (tessary.ReadError, tessary.WriteError, ValueError) as error:
        return name, str(error)
    return name, None


class ProgressBar:
    """'[#########...........] 9/20 meshes' on one line of standard error."""

    def __init__(self, total, stream=sys.stderr, width=30):
        self.total, self.done, self.stream, self.width = total, 0, stream, width

    def step(self):
        self.done += 1
        filled = self.width * self.done // max(self.total, 1)
        self.stream.write(f"\r[{'#' * filled}{'.' * (self.width - filled)}] {self.done}/{self.total} meshes")
        if self.done == self.total:
            self.stream.write("\n")
        self.stream.flush()


def mesh_files(folder):
    files = sorted(p for p in pathlib.Path(folder).iterdir() if p.is_file() and p.suffix.lower() in MESH_SUFFIXES)
    by_stem = {}
    for p in files:
        by_stem.setdefault(p.stem, []).append(p.name)
    clashes = [names for names in by_stem.values() if len(names) > 1]
    if clashes:
        raise ValueError("these files would be saved under one name: " + "; ".join(", ".join(c) for c in clashes))
    return [str(p.resolve()) for p in files]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[1],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", help="the folder of meshes")
    parser.add_argument("out", help="the folder the results go to (made if missing)")
    parser.add_argument("--steps", required=True, help='tessary-cli steps, in one argument: "--decimate 5000"')
    parser.add_argument("--scheduler", metavar="ADDRESS", help="an existing Dask scheduler (tcp://host:8786)")
    parser.add_argument("--workers", type=int, help="worker processes of the local cluster (default: the cores)")
    argv = list(sys.argv[1:] if argv is None else argv)
    # "--steps --normalize" is one step, not a second option: the value goes with --steps.
    for i, word in enumerate(argv[:-1]):
        if word == "--steps":
            argv[i:i + 2] = ["--steps=" + argv[i + 1]]
            break
    args = parser.parse_args(argv)
    try:
        steps = parse_steps(args.steps)
        files = mesh_files(args.folder)
    except (ValueError, OSError) as error:
        parser.error(str(error))
    out_dir = pathlib.Path(args.out).resolve()
    out_dir.mkdir(parents=True, exist_ok=True)

    from dask.distributed import Client, LocalCluster, as_completed

    if args.scheduler:
        cluster, client = None, Client(args.scheduler)
    else:
        # One single-threaded worker per core: each task is one file's whole run.
        cluster = LocalCluster(n_workers=args.workers or os.cpu_count(), threads_per_worker=1,
                               dashboard_address=None)
        client = Client(cluster)
    failures = []
    try:
        futures = [client.submit(process_file, path, steps, str(out_dir), key=f"tessary-{i}", pure=False)
                   for i, path in enumerate(files)]
        bar = ProgressBar(len(futures))
        for future in as_completed(futures):
            try:
                name, reason = future.result()
            except Exception as error:  # a worker lost, or the module missing on it
                name, reason = files[futures.index(future)], f"{type(error).__name__}: {error}"
            if reason is not None:
                failures.append((name, reason))
            bar.step()
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    for name, reason in sorted(failures):
        print(f"{name}: {reason}", file=sys.stderr)
    print(f"{len(files) - len(failures)} of {len(files)} meshes written to {out_dir}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
