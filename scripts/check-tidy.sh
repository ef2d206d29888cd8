#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy (the naming rules) over every source file
# of src/, on all cores, with the compile commands of a configured build.
# Usage: scripts/check-tidy.sh [BUILD_DIR]   (build/release by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "no $build/compile_commands.json: configure that build first" >&2
  exit 2
fi
mapfile -t files < <(git ls-files 'src/*.cpp')
# scripts/run-tidy.py parses the outside headers of each group of like files once.
if ! python3 scripts/run-tidy.py "$build" "${files[@]}"; then
  echo "clang-tidy found the above"
  exit 1
fi
echo "tidy: $(git ls-files 'src/*.cpp' | wc -l) files of src/ keep the naming rules"
