#!/usr/bin/env bash
# Checks an installed Tessary under PREFIX (a scratch prefix, or the /usr of an unpacked .deb):
# every file is there and passes its validator, the MIME types reach the desktop's database,
# and the installed programs run and report VERSION.
#   check_installed_tree.sh PREFIX VERSION APP_ID MIME_LOOKUP
set -u
prefix=$1 version=$2 app_id=$3 mime_lookup=$4
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
need() {
  command -v "$1" >/dev/null 2>&1 || { echo "FAIL: $1 is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
}
for tool in desktop-file-validate appstreamcli update-mime-database xmllint groff; do need "$tool"; done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tessary-installed.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

share=$prefix/share
desktop=$share/applications/$app_id.desktop
metainfo=$share/metainfo/$app_id.metainfo.xml
mime=$share/mime/packages/$app_id.xml
for f in "$prefix/bin/tessary" "$prefix/bin/tessary-cli" "$desktop" "$metainfo" "$mime" \
         "$share/icons/hicolor/scalable/apps/$app_id.svg" \
         "$share/icons/hicolor/48x48/apps/$app_id.png" "$share/icons/hicolor/256x256/apps/$app_id.png" \
         "$share/man/man1/tessary.1" "$share/man/man1/tessary-cli.1"; do
  [ -s "$f" ] || fail "missing or empty: ${f#"$prefix"/}"
done

# The programs run from where they were installed, and --version needs no display.
for program in tessary tessary-cli; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$program" --version 2>&1)
  [ "$out" = "$program $version" ] || fail "$program --version printed '$out', not '$program $version'"
done

# Desktop entry: valid, and pointing at what was installed.
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate warns: $out"
grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry's Icon is not $app_id"
grep -qx 'Exec=tessary %f' "$desktop" || fail "the desktop entry does not run 'tessary %f'"
for type in model/x-geomview-off model/stl model/obj model/x-ply; do
  grep -q "^MimeType=.*$type;" "$desktop" || fail "the desktop entry does not claim $type"
done

out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"

# The icon's bitmaps are the sizes their folders promise (width and height in the PNG header).
for size in 48 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/$app_id.png
  dims=$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')
  expected="0 0 0 $size 0 0 0 $size"
  [ "$size" -gt 255 ] && expected="0 0 1 $((size - 256)) 0 0 1 $((size - 256))"
  [ "$dims" = "$expected" ] || fail "$size px icon has header size bytes '$dims'"
done
xmllint --noout "$share/icons/hicolor/scalable/apps/$app_id.svg" || fail "the SVG icon is not well-formed XML"

# MIME package: well-formed, accepted by update-mime-database without complaint, and the
# database it builds recognises OFF files by name and by their first bytes. That database holds
# the desktop's base types and ours, nothing else: rules that other programs' packages installed
# on this machine (another OFF magic, say) must not decide what this test sees.
base_types=/usr/share/mime/packages/freedesktop.org.xml
[ -s "$base_types" ] || { echo "FAIL: $base_types is missing (shared-mime-info provides it)" >&2; exit 1; }
xmllint --noout "$mime" || fail "the MIME package is not well-formed XML"
mkdir -p "$scratch/data/mime/packages" "$scratch/home"
cp "$base_types" "$mime" "$scratch/data/mime/packages/"
out=$(XDG_DATA_HOME="$scratch/home" XDG_DATA_DIRS="$scratch/data" update-mime-database "$scratch/data/mime" 2>&1) || fail "update-mime-database: $out"
[ -z "$out" ] || fail "update-mime-database complains: $out"
files=$scratch/files
mkdir -p "$files"
printf 'OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n' >"$files/tri.off"
printf 'OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n' >"$files/TRI.OFF"
printf 'COFF\n3 1 0\n' >"$files/coloured"
printf 'STCNOFF 3 1 0\n' >"$files/textured"
printf 'OFF\r\n3 1 0\r\n' >"$files/crlf"
printf 'OFFICE HOURS\nmonday\n' >"$files/notes"
printf 'ply\nformat ascii 1.0\nend_header\n' >"$files/cloud.ply"
expected="model/x-geomview-off model/x-geomview-off model/x-geomview-off model/x-geomview-off model/x-geomview-off text/plain model/x-ply"
got=$(cd "$files" && HOME="$scratch/home" XDG_DATA_HOME="$scratch/home" XDG_DATA_DIRS="$scratch/data" \
        "$mime_lookup" tri.off TRI.OFF coloured textured crlf notes cloud.ply | tr '\n' ' ' | sed 's/ $//')
[ "$got" = "$expected" ] || fail "MIME lookups gave '$got', expected '$expected'"

# Man pages: clean under groff's warnings, and they render the options with real hyphens.
for page in tessary tessary-cli; do
  out=$(groff -man -ww -z -Tutf8 "$share/man/man1/$page.1" 2>&1)
  [ -z "$out" ] || fail "groff warns on $page.1: $out"
  text=$(groff -man -Tascii -P-cbou "$share/man/man1/$page.1" 2>/dev/null)
  for heading in NAME SYNOPSIS DESCRIPTION "EXIT STATUS"; do
    grep -q "^$heading" <<<"$text" || fail "$page.1 has no $heading section"
  done
  grep -q -- '--version' <<<"$text" || fail "$page.1 does not show --version"
done

# The Python module, where the build has one: in the Python's module folder, beside its
# stubs, and it imports from there with the version of the programs.
if [ -n "${TESSARY_PYTHON:-}" ]; then
  modules=$("$TESSARY_PYTHON" -c 'import sys; print("lib/python%d.%d/dist-packages" % sys.version_info[:2])')
  [ -f "$prefix/$modules/tessary.pyi" ] || fail "no $modules/tessary.pyi"
  out=$(cd "$scratch" && PYTHONPATH="$prefix/$modules" "$TESSARY_PYTHON" -c \
        'import sys, tessary; print(tessary.__file__.startswith(sys.argv[1]), tessary.__version__)' "$prefix/$modules" 2>&1)
  [ "$out" = "True $version" ] || fail "the installed Python module: '$out'"
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed under $prefix" >&2; exit 1; }
echo "installed tree under $prefix checked"
