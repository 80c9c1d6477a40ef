#!/usr/bin/env bash
# Builds the comparison of N and 2N entries and prints time(2N)/time(N) and the memory
# per row. Usage: bench/comparison_build.sh [N]   (default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-1000000}
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOREL_BENCH=ON -DVANTOREL_TESTS=OFF >/dev/null
cmake --build build/bench --target comparison_build_bench >/dev/null
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
run() { for i in 1 2 3; do build/bench/bench/comparison_build_bench "$1"; done; }
small=$(run "$n"); large=$(run $((2 * n)))
echo "$small"; echo "$large"
t1=$(echo "$small" | awk '{print $6}' | median)
t2=$(echo "$large" | awk '{print $6}' | median)
m2=$(echo "$large" | awk '{print $8}' | median)
echo "N=$n: median $t1 s; 2N: median $t2 s; ratio $(awk -v a="$t2" -v b="$t1" 'BEGIN{printf "%.2f", a/b}'); bytes/row beyond names at 2N: $m2"
