#!/usr/bin/env bash
# Installs what is missing, builds Vantorel and compares the two bundled example trees.
# With a display it opens the main window on the result; without one it runs in
# automode and prints the Diff report.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target vantorel

export XDG_CONFIG_HOME="${XDG_CONFIG_HOME:-$PWD/build/example-config}"
mkdir -p "$XDG_CONFIG_HOME"
new="$PWD/examples/new"
old="$PWD/examples/old"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/vantorel -R "$new" "$old"
fi
report="$PWD/build/example.dif"
set +e
build/release/vantorel -A -R -V "-O$report" "$new" "$old"
code=$?
set -e
cat "$report"
echo
echo "exit code $code (0: everything shown is Identical, 2: differences, 1: error)"
