#!/usr/bin/env bash
# Start-up of the program, console and desktop, with perf stat (30 runs each):
#   --version; a one-file automode compare; the desktop (offscreen) up to the first window,
#   ended where it enters the event loop by the preloaded tests/support/first_window_exit.cpp.
#
#   bench/startup.sh PROGRAM
set -euo pipefail
prog=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -p "$work/new" "$work/old"
echo same >"$work/new/f"
echo same >"$work/old/f"
c++ -shared -fPIC -O2 -o "$work/first_window_exit.so" "$here/../tests/support/first_window_exit.cpp"

measure() {
  local title=$1
  shift
  perf stat -r 30 -x, -e task-clock "$@" 2>"$work/stat" >/dev/null || true
  local cpu elapsed
  cpu=$(awk -F, '/task-clock/ {printf "%.1f", $1}' "$work/stat")
  perf stat -r 30 "$@" 2>"$work/stat2" >/dev/null || true
  elapsed=$(awk '/seconds time elapsed/ {printf "%.1f", $1 * 1000}' "$work/stat2")
  printf '%-34s %8s ms elapsed %8s ms CPU\n' "$title" "$elapsed" "$cpu"
}

measure "--version" "$prog" --version
measure "automode, 1 file" "$prog" -A -R "-O$work/r.dif" "$work/new" "$work/old"
measure "desktop to first window (offscreen)" env QT_QPA_PLATFORM=offscreen \
  LD_PRELOAD="$work/first_window_exit.so" "$prog"
