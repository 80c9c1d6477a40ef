#!/usr/bin/env bash
# Vantorel against its peers, every row in one run: each pair of commands is run in
# turn (A B A B ...), so that a machine whose speed drifts moves both alike, and the
# ratio is taken pair by pair. Whole processes, wall time, warm page cache unless said.
# Every figure is printed as min / median / max; the verdict uses the median.
#
#   bench/peers.sh [ROW ...]      rows: crc cores busy quick many many-quick cold
#                                       source big zip tar  (default: the first six)
#   RUNS=7 BENCH_DIR=/tmp/vantorel-bench MANY=1000000 bench/peers.sh
#   BUILD_DIR=build/rel bench/peers.sh     (a Release build with VANTOREL_BENCH=ON to use as it is)
#   VANTOREL_BIN=/path/to/old/vantorel bench/peers.sh   (another binary, for before/after figures)
#
#   crc         20,000-file pair (0-32 KB random files, 23 x 97 directories), full CRC
#               compare against diff -rq, on every processor the script may use and on one
#   cores       the same on 1, 2, 4, 8 and 15 processors (taskset), for the scaling
#   busy        the crc row with one `yes` per processor running beside it
#   quick       metadata only (-Q) against find -printf and fdfind
#   many        2 x MANY empty files, full CRC compare against diff -rq
#   many-quick  the same with -Q against find -printf and fdfind, and the peak memory
#   cold        the crc row with the page cache dropped before every run (needs root;
#               it slows everything else on the machine while the caches refill)
#   source, big, zip   the older workloads: 50,000 source-like files, two 2 GB files
#               against parallel cat, a ZIP of 200,000 entries listed
#   tar         the 20k New tree and this host's /usr/include as .tar.zst and .tar.gz
#               read as a set, against zstd -dc and gzip -dc on the same files
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
data=${BENCH_DIR:-/tmp/vantorel-bench}
rows=${*:-crc cores busy quick many many-quick}
runs=${RUNS:-7}
export DEBIAN_FRONTEND=noninteractive
need=()
for p in diffutils findutils fd-find zip; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then apt-get update -qq && apt-get install -y -qq "${need[@]}"; fi

build=${BUILD_DIR:-build/bench}
if [ -z "${BUILD_DIR:-}" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOREL_BENCH=ON -DVANTOREL_TESTS=OFF >/dev/null
fi
cmake --build "$build" --parallel "${JOBS:-4}" --target vantorel make_trees >/dev/null
vt=${VANTOREL_BIN:-$root/$build/vantorel}
gen=$root/$build/bench/make_trees
mkdir -p "$data"
export XDG_CONFIG_HOME=$data/config
mkdir -p "$XDG_CONFIG_HOME"
cpus=$(nproc)
results=$data/results.md
echo "# $(date -u '+%F %H:%M') UTC, $cpus processors usable, $runs runs a pair" | tee "$results"
echo "| row | Vantorel s (min / median / max) | peer | peer s | ratio (min / median / max) | goal | met |" |
  tee -a "$results"
echo "|---|---|---|---|---|---|---|" | tee -a "$results"

# pair ROW GOAL PEER_NAME 'A' 'B' [before-each-run]: A and B in turn, RUNS times each
# after one warm-up each; one line of the table. GOAL is "<= x" or "" (none).
pair() {
  local row=$1 goal=$2 peer=$3 a=$4 b=$5 before=${6:-}
  python3 - "$row" "$goal" "$peer" "$a" "$b" "$before" "$runs" <<'PY' | tee -a "$results"
import statistics, subprocess, sys, time
row, goal, peer, a, b, before, runs = sys.argv[1:8]
def run(cmd):
    if before:
        subprocess.run(before, shell=True, check=False)
    t = time.monotonic()
    subprocess.run(cmd, shell=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - t
run(a); run(b)
ta, tb = [], []
for _ in range(int(runs)):
    ta.append(run(a)); tb.append(run(b))
ratios = sorted(x / y for x, y in zip(ta, tb))
m = statistics.median
fmt = lambda v: f"{min(v):.3f} / {m(v):.3f} / {max(v):.3f}"
met = ""
if goal:
    met = "yes" if m(ratios) <= float(goal.split()[-1]) else "no"
print(f"| {row} | {fmt(ta)} | {peer} | {m(tb):.3f} | {min(ratios):.2f} / {m(ratios):.2f} / {max(ratios):.2f} | {goal} | {met} |")
PY
}

has() { [[ " $rows " == *" $1 "* ]]; }

mixed=$data/mixed
if has crc || has cores || has busy || has quick || has cold; then
  [ -d "$mixed/new" ] || "$gen" mixed "$mixed"
fi
crc="$vt -A -R -O $data/mixed.dif $mixed/new $mixed/old"
quick="$vt -A -R -Q -O $data/mixed.dif $mixed/new $mixed/old"
diff="diff -rq $mixed/new $mixed/old"
findp() { echo "find $* -type f -printf '%s %T@ %p\n' > /dev/null"; }
fdp() { echo "fdfind -u -t f . $* > /dev/null"; }

if has crc; then
  pair "20k, CRC, $cpus processors" "<= 0.15" "diff -rq" "$crc" "$diff"
  pair "20k, CRC, 1 processor" "<= 0.9" "diff -rq" "taskset -c 0 $crc" "taskset -c 0 $diff"
fi
if has cores; then
  # Every processor count in turn in each round, so that the load of the machine weighs
  # on all of them alike; the scaling figures are the rounds' ratios.
  counts=()
  for n in 1 2 4 8 15; do [ "$n" -le "$cpus" ] && counts+=("$n"); done
  python3 - "$runs" "$crc" "${counts[@]}" <<'PY' | tee -a "$results"
import statistics, subprocess, sys, time
runs, cmd, counts = int(sys.argv[1]), sys.argv[2], [int(n) for n in sys.argv[3:]]
def run(n):
    t = time.monotonic()
    subprocess.run(f"taskset -c 0-{n - 1} {cmd}", shell=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - t
for n in counts:
    run(n)
at = {n: [] for n in counts}
for _ in range(runs):
    for n in counts:
        at[n].append(run(n))
m = statistics.median
for n in counts:
    v = at[n]
    print(f"| 20k, CRC, {n} processors | {min(v):.3f} / {m(v):.3f} / {max(v):.3f} | | | | | |")
def ratios(a, b):
    return sorted(x / y for x, y in zip(at[a], at[b]))
if 8 in at:
    r = ratios(1, 8)
    print(f"| time(1)/time(8) | | | | {r[0]:.2f} / {m(r):.2f} / {r[-1]:.2f} | >= 4.8 | {'yes' if m(r) >= 4.8 else 'no'} |")
    if 15 in at:
        r = ratios(15, 8)
        print(f"| time(15)/time(8) | | | | {r[0]:.2f} / {m(r):.2f} / {r[-1]:.2f} | <= 1.0 | {'yes' if m(r) <= 1.0 else 'no'} |")
PY
fi
if has busy; then
  pids=()
  for _ in $(seq "$cpus"); do yes > /dev/null & pids+=($!); done
  pair "20k, CRC, every processor busy" "<= 0.6" "diff -rq" "$crc" "$diff"
  kill "${pids[@]}"
  wait "${pids[@]}" 2>/dev/null || true
fi
if has quick; then
  pair "20k, -Q" "<= 0.5" "find -printf" "$quick" "$(findp "$mixed/new" "$mixed/old")"
  pair "20k, -Q" "<= 1.0" "fdfind -u -t f" "$quick" "$(fdp "$mixed/new" "$mixed/old")"
fi
many=$data/many
if has many || has many-quick; then
  [ -d "$many/new" ] || "$gen" many "$many" "${MANY:-1000000}"
fi
if has many; then
  pair "2 x ${MANY:-1000000} empty, CRC" "<= 0.35" "diff -rq" \
    "$vt -A -R -O $data/many.dif $many/new $many/old" "diff -rq $many/new $many/old"
fi
if has many-quick; then
  mq="$vt -A -R -Q -O $data/many.dif $many/new $many/old"
  pair "2 x ${MANY:-1000000} empty, -Q" "<= 0.5" "find -printf" "$mq" "$(findp "$many/new" "$many/old")"
  pair "2 x ${MANY:-1000000} empty, -Q" "<= 1.0" "fdfind -u -t f" "$mq" "$(fdp "$many/new" "$many/old")"
  peak=$(python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1], shell=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024)' "$mq")
  echo "| 2 x ${MANY:-1000000} empty, -Q, peak memory | $peak MB | | | | | |" | tee -a "$results"
fi
if has cold; then
  if [ -w /proc/sys/vm/drop_caches ]; then
    drop="sync; echo 3 > /proc/sys/vm/drop_caches"
    pair "20k, CRC, cold cache" "<= 0.3" "diff -rq" "$crc" "$diff" "$drop"
    cats="find $mixed/new $mixed/old -type f -print0 | xargs -0 -n 64 -P 32 cat > /dev/null"
    pair "20k, CRC, cold cache" "<= 1.0" "32 parallel cat" "$crc" "$cats" "$drop"
  else
    echo "| 20k, CRC, cold cache | not measured: /proc/sys/vm/drop_caches is not writable | | | | | |" |
      tee -a "$results"
  fi
fi
if has source; then
  [ -d "$data/a/new" ] || "$gen" source "$data/a"
  pair "50k source-like, CRC" "<= 0.2" "diff -rq" "$vt -A -R -O $data/a.dif $data/a/new $data/a/old" \
    "diff -rq $data/a/new $data/a/old"
fi
if has big; then
  [ -d "$data/b/new" ] || "$gen" big "$data/b"
  pair "2 x two 2 GB files, CRC" "<= 1.25" "four parallel cat" "$vt -A -R -O $data/b.dif $data/b/new $data/b/old" \
    "for f in $data/b/new/* $data/b/old/*; do cat \$f > /dev/null & done; wait"
fi
if has zip; then
  if [ ! -f "$data/d.zip" ]; then
    "$gen" many "$data/d" 200000
    (cd "$data/d/new" && zip -q -r -0 "$data/d.zip" .)
  fi
  pair "ZIP of 200,000 entries, list" "" "find -printf of the tree" "$vt -L -A -R -O $data/d.lst $data/d.zip" \
    "$(findp "$data/d/new")"
fi
if has tar; then
  # The 20k pair's New tree as tarballs: reading one as a set (list generation, CRCs of
  # the streamed contents) against the decompressor alone on the same file.
  [ -d "$mixed/new" ] || "$gen" mixed "$mixed"
  [ -f "$data/mixed.tar.zst" ] || tar --zstd -cf "$data/mixed.tar.zst" -C "$mixed/new" .
  [ -f "$data/mixed.tar.gz" ] || tar -czf "$data/mixed.tar.gz" -C "$mixed/new" .
  # The decompressors write to /dev/null; the program's list and its settings file go to
  # a memory file system (/dev/shm when there is one), so that the row times reading and
  # not the disk's flush of the files written at the end (75 ms to 0.8 s on a busy disk).
  shm=$data
  [ -d /dev/shm ] && [ -w /dev/shm ] && shm=$(mktemp -d /dev/shm/vantorel-bench-XXXXXX)
  mkdir -p "$shm/config"
  # The variable set by the shell, not by env(1): one process more would be the
  # benchmark's cost (about 1 ms), not the program's.
  vts="XDG_CONFIG_HOME=$shm/config $vt"
  pair "tar.zst of the 20k tree, read as a set" "<= 1.2" "zstd -dc" \
    "$vts -L -A -R -O $shm/tar.lst $data/mixed.tar.zst" "zstd -dc $data/mixed.tar.zst > /dev/null"
  pair "tar.gz of the 20k tree, read as a set" "<= 1.2" "gzip -dc" \
    "$vts -L -A -R -O $shm/tar.lst $data/mixed.tar.gz" "gzip -dc $data/mixed.tar.gz > /dev/null"
  # The 20k tree is the hard case: its files are slices of one 1 MiB random buffer, which
  # zstd decodes as long matches at near the speed of a copy, so the CRCs weigh more than
  # with any real tarball. This host's /usr/include is a real one (headers, links).
  if [ -d /usr/include ]; then
    [ -f "$data/usr-include.tar.zst" ] || tar --zstd -cf "$data/usr-include.tar.zst" -C /usr/include .
    [ -f "$data/usr-include.tar.gz" ] || tar -czf "$data/usr-include.tar.gz" -C /usr/include .
    pair "tar.zst of /usr/include, read as a set" "<= 1.2" "zstd -dc" \
      "$vts -L -A -R -O $shm/tar.lst $data/usr-include.tar.zst" "zstd -dc $data/usr-include.tar.zst > /dev/null"
    pair "tar.gz of /usr/include, read as a set" "<= 1.2" "gzip -dc" \
      "$vts -L -A -R -O $shm/tar.lst $data/usr-include.tar.gz" "gzip -dc $data/usr-include.tar.gz > /dev/null"
  fi
  [ "$shm" = "$data" ] || rm -rf "$shm"
fi
echo "results in $results"
