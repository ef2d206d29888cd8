#!/usr/bin/env bash
# `cmake --install` of the build into a scratch prefix, then every check of the installed tree.
#   install_tree_test.sh BUILD_DIR VERSION APP_ID MIME_LOOKUP
set -eu
build=$1
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tessary-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" || { cat "$scratch/install.log"; exit 1; }
"$here/check_installed_tree.sh" "$scratch/prefix" "$2" "$3" "$4"
