#!/usr/bin/env python3
"""Runs one command over several meshes in threads of one process, and prints how long it
took against running them one after the other.

    threads.py [--threads N] [--steps "--subdivide loop"] FILE...

Each document runs its commands without the interpreter lock, so separate documents go on
at the same time; the commands themselves already spread their larger passes over the cores,
so the gain is largest for many small meshes.
"""
import argparse
import concurrent.futures
import os
import sys
import time

import tessary

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from batch import apply_step, parse_steps  # noqa: E402


def run(path, steps):
    doc = tessary.open(path)
    for step in steps:
        apply_step(doc, *step)
    return doc.info()["faces"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("files", nargs="+")
    parser.add_argument("--threads", type=int, default=os.cpu_count())
    parser.add_argument("--steps", default="--subdivide loop")
    args = parser.parse_args()
    steps = parse_steps(args.steps)

    start = time.perf_counter()
    for path in args.files:
        run(path, steps)
    one_by_one = time.perf_counter() - start

    start = time.perf_counter()
    with concurrent.futures.ThreadPoolExecutor(args.threads) as pool:
        faces = sum(pool.map(lambda p: run(p, steps), args.files))
    at_once = time.perf_counter() - start
    print(f"{len(args.files)} meshes, {faces} faces after the steps")
    print(f"one after the other: {one_by_one:.3f} s; in {args.threads} threads: {at_once:.3f} s "
          f"({one_by_one / at_once:.2f} times as fast)")


if __name__ == "__main__":
    main()
