#!/usr/bin/env bash
# Refreshes the tests' copy of the sample meshes and recorded command-line results
# (tests/data/) from a folder given on the command line:
#   scripts/refresh-test-data.sh FOLDER
# FOLDER holds meshes/ (OFF files) and/or golden/ (one folder per recorded case), or is
# itself a folder of recorded cases. Files are added or overwritten, never deleted, and keep
# their bytes exactly; the script prints what it changed.
set -euo pipefail

if [[ $# -ne 1 || ! -d "$1" ]]; then
  echo "usage: $0 FOLDER  (a folder with meshes/ and/or golden/, or a folder of recorded cases)" >&2
  exit 2
fi
source_dir=$(cd "$1" && pwd)
data_dir="$(cd "$(dirname "$0")/.." && pwd)/tests/data"

changed=0
# copy_file SOURCE TARGET: copies when TARGET is missing or differs, and says so.
copy_file() {
  if [[ -f "$2" ]] && cmp -s "$1" "$2"; then
    return
  fi
  mkdir -p "$(dirname "$2")"
  install -m 644 "$1" "$2"
  echo "updated ${2#"$data_dir"/}"
  changed=$((changed + 1))
}

# copy_cases FOLDER: every sub-folder with a cmd file is one recorded case.
copy_cases() {
  local found=0
  for case_dir in "$1"/*/; do
    [[ -f "$case_dir/cmd" ]] || continue
    found=1
    local name
    name=$(basename "$case_dir")
    for file in "$case_dir"*; do
      [[ -f "$file" ]] && copy_file "$file" "$data_dir/golden/$name/$(basename "$file")"
    done
  done
  return $((1 - found))
}

took=0
if [[ -d "$source_dir/meshes" ]]; then
  for file in "$source_dir"/meshes/*.off; do
    [[ -f "$file" ]] && copy_file "$file" "$data_dir/meshes/$(basename "$file")"
  done
  took=1
fi
if [[ -d "$source_dir/golden" ]]; then
  copy_cases "$source_dir/golden" || true
  took=1
fi
if [[ $took -eq 0 ]] && ! copy_cases "$source_dir"; then
  echo "$0: $source_dir holds neither meshes/, golden/ nor recorded cases" >&2
  exit 1
fi
echo "$changed file(s) updated in tests/data"
