#!/usr/bin/env bash
# Runs a command on a private X server: Xvfb picks a free display itself (-displayfd), so
# tests running in parallel never race for a number. Mesa renders in software, and a fresh
# configuration folder keeps the user's own settings out of reach, read and write alike.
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

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-

# Xvfb writes the display number once it accepts connections.
for _ in $(seq 1 200); do
  if [ -s "$work/display" ]; then
    break
  fi
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "run_under_xvfb.sh: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
if [ ! -s "$work/display" ]; then
  echo "run_under_xvfb.sh: Xvfb gave no display number" >&2
  exit 1
fi

mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
export LIBGL_ALWAYS_SOFTWARE=1
export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"
"$@"
