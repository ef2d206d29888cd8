#!/usr/bin/env bash
# Runs a command on a private X server: Xvfb picks a free display itself (-displayfd), so
# tests running in parallel never race for a number. Mesa renders in software, and a fresh
# configuration and data folder keep the user's own settings out of reach, read and write alike.
set -u

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "run_under_xvfb.sh: Xvfb is not installed" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tessary-xvfb.XXXXXX")
cleanup() {
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Xvfb writes the display number once it accepts connections; reading it from a pipe waits
# for exactly that (or for Xvfb's end, which closes the pipe).
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
read -r display <"$work/display" || true
if [ -z "$display" ]; then
  echo "run_under_xvfb.sh: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

mkdir -p "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
export LIBGL_ALWAYS_SOFTWARE=1
export XDG_CONFIG_HOME="$work/config"
export XDG_DATA_HOME="$work/data"
export XDG_RUNTIME_DIR="$work/runtime"
# Nor the scale, fonts, theme, style or plugins a desktop session may set for Qt: a test that
# wants a scale of its own asks for it by TESSARY_TEST_QT_SCALE_FACTOR.
unset QT_SCREEN_SCALE_FACTORS QT_FONT_DPI QT_ENABLE_HIGHDPI_SCALING QT_AUTO_SCREEN_SCALE_FACTOR \
      QT_SCALE_FACTOR_ROUNDING_POLICY QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_PLUGIN_PATH \
      QT_QPA_PLATFORM_PLUGIN_PATH QT_SCALE_FACTOR
if [ -n "${TESSARY_TEST_QT_SCALE_FACTOR:-}" ]; then
  export QT_SCALE_FACTOR="$TESSARY_TEST_QT_SCALE_FACTOR"
fi
"$@"
