#!/usr/bin/env bash
# Vantorel against its peers on generated workloads, side by side in one hyperfine run
# per workload (warm page cache, medians), with the ratios printed at the end.
#
#   bench/peers.sh [a] [b] [c] [d]      (default: all four)
#   BENCH_DIR=/path/with/space bench/peers.sh   (default /tmp/vantorel-bench, ~25 GB)
#
#   a  two copies of a source-like tree, 50,000 files of 16 KB on average, CRC
#   b  two trees of two 2 GB files, CRC
#   c  two trees of 1,000,000 empty files, metadata only (-Q)
#   d  a ZIP of 200,000 entries against its extracted tree (ZIP side only)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
data=${BENCH_DIR:-/tmp/vantorel-bench}
workloads=${*:-a b c d}
export DEBIAN_FRONTEND=noninteractive
need=()
for p in hyperfine rhash hashdeep zip diffutils findutils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then apt-get update -qq && apt-get install -y -qq "${need[@]}"; fi

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOREL_BENCH=ON -DVANTOREL_TESTS=OFF >/dev/null
cmake --build build/bench --target vantorel make_trees >/dev/null
vt=$root/build/bench/vantorel
gen=$root/build/bench/bench/make_trees
mkdir -p "$data"
export XDG_CONFIG_HOME=$data/config
mkdir -p "$XDG_CONFIG_HOME"
cores=$(nproc)
results=$data/results.md
echo "# $(date -u +%F) on $cores cores" > "$results"

# Runs hyperfine on the named commands; prints each one's median and its ratio to the first.
compare() {
  local name=$1; shift
  local json=$data/$name.json
  hyperfine --warmup 1 --runs "${RUNS:-5}" -i --export-json "$json" "$@" >&2
  python3 - "$json" "$name" <<'PY' | tee -a "$results"
import json, sys
runs = json.load(open(sys.argv[1]))["results"]
base = runs[0]["median"]
print(f"\n## {sys.argv[2]}\n")
print("| command | median s | ratio to Vantorel |")
print("|---|---|---|")
for r in runs:
    print(f"| `{r['command']}` | {r['median']:.3f} | {r['median']/base:.2f} |")
PY
}

if [[ " $workloads " == *" a "* ]]; then
  [ -d "$data/a/new" ] || "$gen" source "$data/a"
  compare "a-source-tree-crc" \
    "$vt -A -R -O $data/a.dif $data/a/new $data/a/old" \
    "diff -rq $data/a/new $data/a/old" \
    "rhash -r --crc32 $data/a/new $data/a/old" \
    "hashdeep -r -c md5 $data/a/new $data/a/old"
fi
if [[ " $workloads " == *" b "* ]]; then
  [ -d "$data/b/new" ] || "$gen" big "$data/b"
  compare "b-big-files-crc" \
    "$vt -A -R -O $data/b.dif $data/b/new $data/b/old" \
    "bash -c 'for f in $data/b/new/* $data/b/old/*; do cat \$f > /dev/null & done; wait'"
fi
if [[ " $workloads " == *" c "* ]]; then
  [ -d "$data/c/new" ] || "$gen" many "$data/c" "${MANY:-1000000}"
  compare "c-million-files-metadata" \
    "$vt -A -R -Q -O $data/c.dif $data/c/new $data/c/old" \
    "find $data/c/new $data/c/old -type f -printf '%s %T@ %P\n'"
  /usr/bin/time -v "$vt" -A -R -Q -O "$data/c.dif" "$data/c/new" "$data/c/old" 2>&1 >/dev/null |
    grep -E 'Maximum resident' | sed 's/^\s*/peak memory (c): /' | tee -a "$results" || true  # exit code 2: differences
fi
if [[ " $workloads " == *" d "* ]]; then
  if [ ! -f "$data/d.zip" ]; then
    "$gen" many "$data/d" 200000
    (cd "$data/d/new" && zip -q -r -0 "$data/d.zip" .)
  fi
  # The ZIP side alone: a list generation of the archive.
  compare "d-zip-200000-entries" \
    "$vt -L -A -R -O $data/d.lst $data/d.zip" \
    "find $data/d/new -type f -printf '%s %T@ %P\n'"
fi
echo "results in $results"
