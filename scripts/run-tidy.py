#!/usr/bin/env python3
"""Runs clang-tidy over the given source files, on all cores, and prints what it found.

Parsing the system, standard and Qt headers is most of clang-tidy's time on each file, so the
files are grouped by their compile flags and each group's outside headers are parsed once,
into a precompiled header that every file of the group loads. The header is only a speed-up:
a file that does not come out clean with it is checked again without it, and that run's
findings are the ones printed.

Usage: run-tidy.py BUILD_DIR FILE...   (exit status 1 if clang-tidy found anything)
"""

import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

FINDING = re.compile(r"(warning|error):")
ANGLE_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>', re.M)
QUOTE_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
# A file that defines a macro before its includes may change what they declare
# (GL_GLEXT_PROTOTYPES): it is checked without the shared header.
EARLY_DEFINE = re.compile(r'^\s*#\s*define\b[^\n]*\n(?:.*\n)*?\s*#\s*include\b', re.M)
# Groups smaller than this are not worth a header of their own.
SMALLEST_GROUP = 3


def compile_flags(entry):
    """The entry's arguments without the compiler, the input, the output and the depfile."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    flags, skip = [], False
    for arg in args[1:]:
        if skip:
            skip = False
        elif arg in ("-o", "-MF", "-MT", "-MQ", "-c"):
            skip = True
        elif arg not in ("-MD", "-MMD") and os.path.abspath(os.path.join(entry["directory"], arg)) != entry["file"]:
            flags.append(arg)
    return flags


def outside_headers(path, source_root, seen):
    """The <...> headers that PATH and the project headers it includes name, in order."""
    if path in seen or not os.path.isfile(path):
        return []
    seen.add(path)
    text = open(path, encoding="utf-8", errors="replace").read()
    found = []
    for name in ANGLE_INCLUDE.findall(text):
        if not os.path.exists(os.path.join(source_root, "src", name)):
            found.append(name)
    for name in QUOTE_INCLUDE.findall(text):
        for base in (os.path.dirname(path), os.path.join(source_root, "src")):
            candidate = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(candidate):
                found += outside_headers(candidate, source_root, seen)
                break
    return found


def tidy(build, path, extra):
    run = subprocess.run(["clang-tidy", "-p", build, "--quiet", *extra, path],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return run.stdout


def main():
    build, files = sys.argv[1], [os.path.abspath(f) for f in sys.argv[2:]]
    source_root = os.getcwd()
    entries = {os.path.abspath(os.path.join(e["directory"], e["file"])): e
               for e in json.load(open(os.path.join(build, "compile_commands.json")))}
    missing = [f for f in files if f not in entries]
    if missing:
        print("\n".join(f"no compile command for {f}" for f in missing))
        return 1

    groups = {}
    for f in files:
        text = open(f, encoding="utf-8", errors="replace").read()
        key = None if EARLY_DEFINE.search(text) else tuple(compile_flags(entries[f]))
        groups.setdefault(key, []).append(f)

    with tempfile.TemporaryDirectory() as scratch, \
            concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 1) as pool:
        def make_header(index, flags, members):
            headers = []
            for f in members:
                for h in outside_headers(f, source_root, set()):
                    if h not in headers:
                        headers.append(h)
            source = os.path.join(scratch, f"group{index}.h")
            with open(source, "w") as out:
                out.write("".join(f"#include <{h}>\n" for h in headers))
            pch = source + ".pch"
            made = subprocess.run(["clang++", *flags, "-x", "c++-header", source, "-o", pch],
                                  cwd=entries[members[0]]["directory"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            return ["--extra-arg=-include-pch", f"--extra-arg={pch}"] if made.returncode == 0 else []

        extra_of = {}
        made = {pool.submit(make_header, i, list(k), m): k
                for i, (k, m) in enumerate(groups.items()) if k is not None and len(m) >= SMALLEST_GROUP}
        for future, key in made.items():
            for f in groups[key]:
                extra_of[f] = future.result()

        first = dict(zip(files, pool.map(lambda f: tidy(build, f, extra_of.get(f, [])), files)))
        again = [f for f in files if extra_of.get(f) and FINDING.search(first[f])]
        print(f"tidy: {sum(1 for f in files if extra_of.get(f))} of {len(files)} files with a shared header, {len(again)} checked again", file=sys.stderr)
        second = dict(zip(again, pool.map(lambda f: tidy(build, f, []), again)))

    findings = sorted({line for f in files for line in second.get(f, first[f]).splitlines()
                       if FINDING.search(line)})
    print("\n".join(findings))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
