#!/usr/bin/env bash
# Builds Tessary and runs every test, as CI does:
#   1. a Release build of everything (core, window, command line, benchmarks, fuzz replays)
#      and all its tests, the window's under a private X server;
#   2. the layout and naming checks (clang-format, clang-tidy);
#   3. the core again with AddressSanitizer and UndefinedBehaviorSanitizer, and its tests.
# Warnings are errors in both builds.
# Installs missing Debian packages first. Build folders: build/release and build/sanitize.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

echo "== Release build and tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_WERROR=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release -j "$jobs" --timeout 600

echo "== Layout and naming"
scripts/check-format.sh
scripts/check-tidy.sh build/release

echo "== Core with AddressSanitizer and UndefinedBehaviorSanitizer"
# Line tables (-g1) are all the sanitizers' reports need, at a fraction of the build time of
# full debug information.
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_SANITIZE=ON -DTESSARY_WERROR=ON \
      -DTESSARY_BUILD_GUI=OFF -DTESSARY_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize -j "$jobs" --timeout 900

echo "== All tests passed"
