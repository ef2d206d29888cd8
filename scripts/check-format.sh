#!/usr/bin/env bash
# Checks that every C++ file of the repository is laid out as .clang-format says; prints the
# files that are not and exits 1. `scripts/check-format.sh --fix` rewrites them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One clang-format for all the files: it names each file that differs in its messages
# ("FILE:LINE:COLUMN: error: code should be clang-formatted").
status=0
messages=$(clang-format --dry-run --Werror "${files[@]}" 2>&1 >/dev/null) || status=$?
mapfile -t bad < <(sed -nE 's/^(.+):[0-9]+:[0-9]+: error: code should be clang-formatted.*/\1/p' <<<"$messages" |
                   sort -u)
if [ "$status" -ne 0 ] && [ ${#bad[@]} -eq 0 ]; then
  printf '%s\n' "$messages" >&2
  echo "clang-format failed" >&2
  exit 1
fi
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not formatted: %s\n' "${bad[@]}"
  echo "${#bad[@]} file(s) differ from .clang-format (scripts/check-format.sh --fix rewrites them)"
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format says"
