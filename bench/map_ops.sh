#!/bin/sh
# Runs every map operation of bench/map_ops_bench.cpp beside its numpy (or scipy)
# counterpart, bench/map_ops_numpy.py, each in a fresh process, alternating the
# two, and prints a table of medians over the sittings: warm time and the ratio
# numpy / library (above 1: the library is faster), the first call of a process
# against its warm calls, the peak memory the first call adds, and whether the
# checksums of the results agree.
#
# Each contender runs under two allocator policies, both set from outside the
# process, the same for both contenders: "default", and "kept heap", where
# glibc keeps freed memory instead of handing it back to the system (a trim
# threshold of 4 GiB, and blocks up to 32 MiB, the most it allows, from the heap),
# so that a later call reuses memory that an earlier one paid the page faults
# for. The library itself never changes a process's allocator settings. A third
# policy, "kept-thp", adds glibc's use of transparent huge pages for its heap
# (fewer, larger page faults on fresh memory); run it with POLICIES.
#
# Usage: bench/map_ops.sh [SITTINGS [SIDE ...]]   (default: 3 sittings, sides 1000 4000)
# Environment: OPS (default: all operations), WARM (warm calls per process, default 5),
# POLICIES (default: "default kept"), PYTHON (default /usr/bin/python3, which has
# numpy and scipy).
set -e
cd "$(dirname "$0")/.."
SITTINGS=${1:-3}
[ $# -gt 0 ] && shift
SIDES=${*:-1000 4000}
OPS=${OPS:-add divide average round subdivide insert bilinear}
WARM=${WARM:-5}
POLICIES=${POLICIES:-default kept}
KEPT_HEAP="glibc.malloc.trim_threshold=4294967296:glibc.malloc.mmap_threshold=33554432"
HUGE_PAGES="glibc.malloc.hugetlb=1"
PYTHON=${PYTHON:-/usr/bin/python3}
"$PYTHON" -c 'import numpy, scipy' 2>/dev/null ||
  apt-get install -y --no-install-recommends python3-numpy python3-scipy >/dev/null

root=$PWD
# shellcheck source=bench/common.sh
. bench/common.sh
release_build map_ops_bench
LOG=$(mktemp)
trap 'rm -f "$LOG"' EXIT

echo "machine: $(machine)"
# Runs a command under a policy, set through the environment.
under() {
  policy=$1
  shift
  case $policy in
    kept) GLIBC_TUNABLES=$KEPT_HEAP "$@" ;;
    kept-thp) GLIBC_TUNABLES=$KEPT_HEAP:$HUGE_PAGES "$@" ;;
    *) "$@" ;;
  esac
}
for sitting in $(seq "$SITTINGS"); do
  for side in $SIDES; do
    for policy in $POLICIES; do
      for op in $OPS; do
        echo "lib $policy $op $side $(under "$policy" build/release/bench/map_ops_bench "$op" "$side" "$WARM")" >>"$LOG"
        echo "numpy $policy $op $side $(under "$policy" "$PYTHON" bench/map_ops_numpy.py "$op" "$side" "$WARM")" >>"$LOG"
      done
    done
  done
done

"$PYTHON" - "$LOG" <<'EOF'
import collections, statistics, sys

runs = collections.defaultdict(list)
for line in open(sys.argv[1]):
    who, policy, op, side, *fields = line.split()
    runs[(policy, op, int(side), who)].append(dict(f.split("=") for f in fields))

def median(key, name):
    return statistics.median(float(r[name]) for r in runs[key])

print("| allocator policy | operation | cells | library warm | numpy warm | numpy / library"
      " | library first / warm | numpy first / warm | peak MB library / numpy | checksums |")
print("|---|---|---|---|---|---|---|---|---|---|")
for (policy, op, side, who) in runs:
    if who != "lib":
        continue
    lib, ref = (policy, op, side, "lib"), (policy, op, side, "numpy")
    sums = {r["checksum"] for r in runs[lib] + runs[ref]}
    lw, nw = median(lib, "warm"), median(ref, "warm")
    print("| %s | %s | %dM | %.4f s | %.4f s | %.2f | %.2f | %.2f | %.0f / %.0f | %s |" % (
        policy, op, side * side // 10**6, lw, nw, nw / lw, median(lib, "first") / lw, median(ref, "first") / nw,
        median(lib, "peak") / 2**20, median(ref, "peak") / 2**20, "equal" if len(sums) == 1 else "DIFFER"))
EOF
