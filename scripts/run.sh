#!/usr/bin/env bash
# Builds Tessary (Release) and opens the bundled sample mesh in the window.
# Any arguments replace the sample: scripts/run.sh path/to/mesh.off
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)" --target tessary tessary-cli

if [ $# -eq 0 ]; then
  set -- samples/torus-knot.off
fi
exec build/release/tessary "$@"
