#!/usr/bin/env bash
# Builds the Debian package of the build with cpack, checks its control fields, unpacks it into
# a scratch root (dpkg -x) and checks the tree there, programs run from it included.
#   deb_package_test.sh BUILD_DIR VERSION APP_ID MIME_LOOKUP
set -eu
build=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tessary-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
debs=("$scratch"/out/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: cpack made no single .deb" >&2; ls -l "$scratch/out" >&2; exit 1; }
deb=${debs[0]}

fields_ok=1
[ "$(dpkg-deb -f "$deb" Package)" = tessary ] || { echo "FAIL: package name" >&2; fields_ok=0; }
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || { echo "FAIL: package version $(dpkg-deb -f "$deb" Version)" >&2; fields_ok=0; }
depends=$(dpkg-deb -f "$deb" Depends)
# Worked out from the linked libraries: the C library, Qt's widgets, OpenGL and GLU.
for lib in libc6 libqt6widgets6 'libopengl0|libgl1' libglu1-mesa; do
  grep -Eq "(^|[ ,|])($lib)( |,|$)" <<<"$depends" || { echo "FAIL: Depends lacks $lib: $depends" >&2; fields_ok=0; }
done

dpkg-deb -x "$deb" "$scratch/root"
# Everything lives under /usr, nothing under /usr/local or elsewhere.
stray=$(cd "$scratch/root" && find . -type f ! -path './usr/*')
[ -z "$stray" ] || { echo "FAIL: files outside /usr: $stray" >&2; fields_ok=0; }
"$here/check_installed_tree.sh" "$scratch/root/usr" "$version" "$3" "$4"
[ "$fields_ok" -eq 1 ]
