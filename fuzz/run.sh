#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs every target, all at once, for the given number of seconds.
#
#   fuzz/run.sh [SECONDS] [TARGET...]      default: 60 seconds, every target
#
# Environment: FUZZ_BUILD (build folder, default build-fuzz in the source tree) and
# FUZZ_WORK (corpora and findings, default $FUZZ_BUILD/work).
#
# The committed seeds in fuzz/corpus/<target>/ are read but never written: each target
# grows its corpus in $FUZZ_WORK/<target>/corpus. A crash, a leak, a hang (a single input
# running longer than 10 seconds) or a broken property is saved as
# $FUZZ_WORK/<target>/crash-* (leak-*, timeout-*, ...) and makes the script exit with 1.
# Figures per target (runs, coverage, corpus) are printed at the end and kept in
# $FUZZ_WORK/summary.txt.
set -euo pipefail

seconds=${1:-60}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
work=${FUZZ_WORK:-$build/work}

have_toolchain() {
  command -v clang++-14 >/dev/null 2>&1 &&
    compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null
}

if ! have_toolchain; then
  echo "Installing clang 14 and its runtime libraries (libFuzzer)..." >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y --no-install-recommends clang-14 libclang-rt-14-dev >/dev/null 2>&1 ||
    { apt-get update >/dev/null && apt-get install -y --no-install-recommends clang-14 libclang-rt-14-dev >/dev/null; }
fi
for tool in cmake ninja; do
  command -v "$tool" >/dev/null 2>&1 || { echo "fuzz/run.sh needs $tool" >&2; exit 2; }
done

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build"

if [ "$#" -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for src in "$root"/fuzz/*_fuzz.cpp; do
    name=$(basename "$src" .cpp)
    targets+=("${name%_fuzz}")
  done
fi

mkdir -p "$work"
pids=()
for t in "${targets[@]}"; do
  exe="$build/${t}_fuzz"
  [ -x "$exe" ] || { echo "no fuzz target $t" >&2; exit 2; }
  mkdir -p "$work/$t/corpus"
  dict=()
  [ -f "$root/fuzz/dict/$t.dict" ] && dict=("-dict=$root/fuzz/dict/$t.dict")
  # -timeout: one input may take 10 s at most (a hang); -rss_limit_mb: memory per process.
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "${dict[@]}" -artifact_prefix="$work/$t/" \
    "$work/$t/corpus" "$root/fuzz/corpus/$t" >"$work/$t/log.txt" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  wait "${pids[$i]}" || status=1
done

{
  printf '%-14s %12s %8s %8s %10s %s\n' target runs cov ft corpus findings
  for t in "${targets[@]}"; do
    runs=$(grep -a -o 'stat::number_of_executed_units: [0-9]*' "$work/$t/log.txt" | awk '{s+=$2} END {print s+0}')
    last=$(grep -a -E '^#[0-9]+' "$work/$t/log.txt" | tail -1)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
    corp=$(sed -n 's/.* corp: \([0-9]*\/[0-9a-zA-Z]*\).*/\1/p' <<<"$last")
    findings=$(find "$work/$t" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
    printf '%-14s %12s %8s %8s %10s %s\n' "$t" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$findings"
    [ "$findings" -eq 0 ] || status=1
  done
  echo "time per target: ${seconds} s"
} | tee "$work/summary.txt"

exit $status
