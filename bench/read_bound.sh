#!/usr/bin/env bash
# How far the reader of short decimals is from a bare loop that only finds tokens
# and turns them into doubles (bench/read_bound.cpp), on one thread, on a 10M-cell
# grid of the dem kind of bench/gen_grid.py, with the release build.
#
#   bench/read_bound.sh [--cells 1e7] [--repeats 7] [--data DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cells=1e7
repeats=7
data="$root/build/bench-data"
while [ $# -gt 0 ]; do
  case "$1" in
    --cells) cells="$2"; shift 2 ;;
    --repeats) repeats="$2"; shift 2 ;;
    --data) data="$2"; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

cmake --preset release >/dev/null
cmake --build --preset release -j2 --target gridmap >/dev/null
mkdir -p "$data"
grid="$data/dem-$cells.asc"
if [ ! -f "$grid" ]; then
  /usr/bin/python3 "$root/bench/gen_grid.py" dem "$cells" "$grid.tmp" && mv "$grid.tmp" "$grid"
fi
program="$data/read_bound"
g++ -O2 -std=c++17 -I"$root/src/model" -I"$root/src/files" "$root/bench/read_bound.cpp" \
  "$root/build/release/libgridmap.a" -pthread -lz -o "$program"
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores"
"$program" "$grid" "$repeats"
