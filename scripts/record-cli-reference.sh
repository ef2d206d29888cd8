#!/usr/bin/env bash
# Records the command-line reference, tests/data/cli_reference.tsv: tessary-cli runs every
# command of the command line on every sample mesh of tests/data/meshes that opens, and each
# result is saved in every format; the table keeps, for each case, the command line, the exit
# status, and the size and 64-bit FNV-1a hash of standard output, standard error and each file
# written (no output byte itself). cli_reference_test replays the cases and compares every line.
#   scripts/record-cli-reference.sh [BUILD_DIR]     (default build/release)
# Re-record only when a change of output is intended, and say so in the commit.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --target tessary-cli record_cli_reference
cli="$build/tessary-cli"
recorder="$build/tests/cli/record_cli_reference"
meshes=tests/data/meshes
table=tests/data/cli_reference.tsv

# Every case saves what it made flat and smooth and exports it in every format; the STL exports
# come last, since they refuse a mesh that is not all triangles and no step runs after a refusal.
outputs='--save {out}.off --smooth --save {out}.noff --export-ply {out}.ply --export-obj {out}.obj'
outputs+=' --export-points {out}.pts --export-stl {out}.stl --export-stl-ascii {out}-ascii.stl'
schemes=(4-split 9-split pn-split loop butterfly catmull-clark doo-sabin quad-split)
rotate_scale_shift='--transform "0.8 -0.6 0 0.6 0.8 0 0 0 1.5 0.25 -1 3.125"'
# Every ordered pair of schemes runs on meshes up to this many faces, a scheme twice up to the
# second bound; above it one step of each.
all_pairs_faces=700
chains_faces=2000

emit() { printf '%s\t%s %s\n' "$1" "$2" "$outputs"; }

make_cases() {
  local path name faces
  for path in "$meshes"/*; do
    name=$(basename "$path")
    if ! faces=$(LC_ALL=C "$cli" "$path" --info 2>/dev/null | awk '$1 == "Faces:" { print $2 }'); then
      # A file the reader refuses: its message and exit status are the reference.
      printf '%s\t--info\n' "$name"
      continue
    fi
    emit "$name" --info
    for s in "${schemes[@]}"; do
      emit "$name" "--subdivide $s"
    done
    local targets=() t
    for t in $((faces / 2)) $((faces / 10)) 4; do
      if [[ ! " ${targets[*]} " == *" $t "* ]]; then
        targets+=("$t")
        emit "$name" "--decimate $t"
      fi
    done
    emit "$name" '--seed 7 --perturb 0.01'
    emit "$name" --normalize
    emit "$name" "$rotate_scale_shift"
    emit "$name" --tessellate
    if ((faces > chains_faces)); then
      continue
    fi
    local a b
    for a in "${schemes[@]}"; do
      for b in "${schemes[@]}"; do
        if ((faces <= all_pairs_faces)) || [[ $a == "$b" ]]; then
          emit "$name" "--subdivide $a --subdivide $b"
        fi
      done
    done
    emit "$name" '--tessellate --subdivide loop'
    emit "$name" '--subdivide catmull-clark --tessellate'
    emit "$name" "--subdivide loop --decimate $((faces * 2))"
    emit "$name" "--decimate $((faces / 2)) --subdivide butterfly"
    emit "$name" '--seed 3 --perturb 0.02 --perturb 0.02'
    emit "$name" '--seed 3 --perturb 0.02 --subdivide loop'
    emit "$name" '--seed 3 --perturb 0.02 --subdivide doo-sabin'
    emit "$name" '--normalize --subdivide doo-sabin'
    emit "$name" "$rotate_scale_shift --subdivide catmull-clark"
    emit "$name" '--subdivide loop --undo --subdivide butterfly'
    emit "$name" "--decimate $((faces / 2)) --undo --redo"
  done
}

cases=$(mktemp)
lines=$(mktemp)
trap 'rm -f "$cases" "$lines"' EXIT
make_cases >"$cases"
"$recorder" <"$cases" >"$lines"
{
  echo "# tessary-cli on the sample meshes, made by scripts/record-cli-reference.sh; see README.md."
  echo "# MESH<tab>STEPS<tab>EXIT<tab>stdout SIZE FNV1A64<tab>stderr SIZE FNV1A64<tab>FILE SIZE FNV1A64..."
  cat "$lines"
} >"$table"
echo "recorded $(wc -l <"$lines") cases in $table"
