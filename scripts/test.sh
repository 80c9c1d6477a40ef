#!/usr/bin/env bash
# Installs what is missing, checks the include layers, builds every test (normal and
# with AddressSanitizer + UndefinedBehaviorSanitizer) and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# The include structure first: an include going up the layers or in a circle fails at
# once, before anything is built.
python3 tools/check_layers.py

jobs=$(nproc)
run_suite() {
  local dir=$1 type=$2 sanitize=$3
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DVANTOREL_SANITIZE="$sanitize" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 600)
}

# The GUI tests once more as users meet the windows: on an X server (Xvfb) with a window
# manager (openbox), so that mapping, stacking, focus and modality are the real ones.
run_gui_under_window_manager() {
  local dir=$1 scratch
  scratch=$(mktemp -d)
  HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
    xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
      openbox >/dev/null 2>&1 &
      wm=$!
      for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
      done
      status=0
      for t in "$1"/tests/gui_*_test; do
        echo "under openbox: $(basename "$t")"
        QT_QPA_PLATFORM=xcb timeout 300 "$t" -silent || status=1
      done
      kill "$wm"
      exit $status' bash "$dir"
  rm -rf "$scratch"
}

run_suite build/release Release OFF
run_gui_under_window_manager build/release
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build/asan Debug ON
