#!/usr/bin/env bash
# Replays the corpora that fuzz/run.sh grew (and the committed seeds) through targets
# built for source coverage, and prints the line and branch coverage of each target's
# reader.
#
#   fuzz/coverage.sh [TARGET...]      default: every target
#
# Environment: FUZZ_WORK (where run.sh left the corpora, default build-fuzz/work) and
# FUZZ_COVERAGE_BUILD (default build-fuzz-cov).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=${FUZZ_WORK:-$root/build-fuzz/work}
build=${FUZZ_COVERAGE_BUILD:-$root/build-fuzz-cov}

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DVANTOREL_FUZZ_COVERAGE=ON >/dev/null
cmake --build "$build" >/dev/null

# The sources each target is there to exercise.
declare -A readers=(
  [zip_reader]="src/sources/zip_reader.cpp"
  [list_file]="src/sources/list_file.cpp"
  [settings_file]="src/platform/profile_file.cpp src/reports/settings_file.cpp"
  [command_line]="src/reports/command_line.cpp"
  [wild]="src/sources/wild.cpp"
)

if [ "$#" -gt 0 ]; then targets=("$@"); else targets=(zip_reader list_file settings_file command_line wild); fi
for t in "${targets[@]}"; do
  corpora=("$root/fuzz/corpus/$t")
  [ -d "$work/$t/corpus" ] && corpora+=("$work/$t/corpus")
  rm -f "$build/$t".profraw
  LLVM_PROFILE_FILE="$build/$t.profraw" "$build/${t}_fuzz" -runs=0 "${corpora[@]}" >/dev/null 2>&1
  llvm-profdata-14 merge -sparse "$build/$t.profraw" -o "$build/$t.profdata"
  files=()
  for f in ${readers[$t]}; do files+=("$root/$f"); done
  echo "== $t"
  llvm-cov-14 report "$build/${t}_fuzz" -instr-profile="$build/$t.profdata" "${files[@]}" |
    awk 'NR == 1 || /\.cpp/ {print}' | sed "s|$root/||"
done
