#!/usr/bin/env bash
# Installs the Debian packages Tessary needs to build and test, skipping those already present.
# Safe to run again: it only calls apt-get when something is missing.
# With --peers it also installs the mesh libraries the peer benchmark compares against
# (left out of the test setup: CGAL alone brings in Boost).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-dev clang-format clang-tidy
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libosmesa6-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth fonts-dejavu-core
  libassimp-dev lib3mf-dev zlib1g-dev
  libpng-dev libjpeg-dev
  pybind11-dev python3-dev python3-numpy python3-pytest python3-dask python3-distributed
  librsvg2-bin desktop-file-utils appstream shared-mime-info libxml2-utils groff-base dpkg-dev
)

if [ "${1:-}" = "--peers" ]; then
  packages+=(libopenmesh-dev libcgal-dev libmeshoptimizer-dev)
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--peers]" >&2
  exit 2
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
