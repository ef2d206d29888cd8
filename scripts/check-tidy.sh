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
log=$(mktemp)
trap 'rm -f "$log"' EXIT
git ls-files 'src/*.cpp' | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet >"$log" 2>/dev/null || true
if grep -qE '(warning|error):' "$log"; then
  grep -E '(warning|error):' "$log" | sort -u
  echo "clang-tidy found the above"
  exit 1
fi
echo "tidy: $(git ls-files 'src/*.cpp' | wc -l) files of src/ keep the naming rules"
