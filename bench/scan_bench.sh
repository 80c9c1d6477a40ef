#!/usr/bin/env bash
# The directory scanner on the generated workloads, on one thread and on the default
# number of workers, beside the peers it is measured against (warm page cache; the
# fastest of RUNS runs, default 5).
#
#   bench/scan_bench.sh [a] [b] [c]     (default: all three)
#   BENCH_DIR=/path bench/scan_bench.sh (default /tmp/vantorel-bench, ~12 GB)
#   BUILD_DIR=/path bench/scan_bench.sh (default build/bench)
#
#   a  two copies of a source-like tree, 50,000 files of 16 KB on average, CRC-32
#   b  two trees of two 2 GB files, CRC-32
#   c  two trees of 1,000,000 empty files, metadata only (quick)
set -euo pipefail
cd "$(dirname "$0")/.."
data=${BENCH_DIR:-/tmp/vantorel-bench}
workloads=${*:-a b c}
runs=${RUNS:-5}

build=${BUILD_DIR:-build/bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOREL_BENCH=ON -DVANTOREL_TESTS=OFF >/dev/null
cmake --build "$build" --target scan_bench make_trees >/dev/null
scan=$(realpath "$build")/bench/scan_bench
gen=$(realpath "$build")/bench/make_trees
mkdir -p "$data"

# The fastest wall time of a command over the runs, in seconds.
fastest() {
  local best=
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    best=$(awk -v a="$start" -v b="$end" -v best="$best" 'BEGIN { t = b - a; if (best == "" || t < best) best = t; printf "%.3f", best }')
  done
  echo "$best"
}

# The fastest "total" of scan_bench over the runs.
scan_fastest() {
  "$scan" "$@" "$runs" | awk '{ for (i = 1; i < NF; ++i) if ($i == "total") t = $(i + 1); if (best == "" || t < best) best = t } END { print best }'
}

report() {
  local name=$1 peer=$2 sequential=$3 parallel=$4
  echo "$name: 1 thread ${sequential} s, workers ${parallel} s, peer ${peer} s, ratio to peer $(awk -v a="$parallel" -v b="$peer" 'BEGIN { printf "%.2f", a / b }')"
}

if [[ " $workloads " == *" a "* ]]; then
  [ -d "$data/a/new" ] || "$gen" source "$data/a"
  cat "$data"/a/new/*/*/* "$data"/a/old/*/*/* >/dev/null 2>&1 || true
  report "a (diff -rq)" "$(fastest diff -rq "$data/a/new" "$data/a/old")" \
    "$(scan_fastest "$data/a" crc 1)" "$(scan_fastest "$data/a" crc 0)"
fi
if [[ " $workloads " == *" b "* ]]; then
  [ -d "$data/b/new" ] || "$gen" big "$data/b"
  cat "$data"/b/new/* "$data"/b/old/* >/dev/null
  report "b (parallel cat)" \
    "$(fastest bash -c "for f in $data/b/new/* $data/b/old/*; do cat \$f > /dev/null & done; wait")" \
    "$(scan_fastest "$data/b" crc 1)" "$(scan_fastest "$data/b" crc 0)"
fi
if [[ " $workloads " == *" c "* ]]; then
  [ -d "$data/c/new" ] || "$gen" many "$data/c" "${MANY:-1000000}"
  report "c (find -printf)" "$(fastest find "$data/c/new" "$data/c/old" -type f -printf '%s %T@ %P\n')" \
    "$(scan_fastest "$data/c" quick 1)" "$(scan_fastest "$data/c" quick 0)"
fi
