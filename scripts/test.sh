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

run_suite build/release Release OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build/asan Debug ON
