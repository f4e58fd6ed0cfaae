#!/usr/bin/env bash
# Benchmarks the Python package gridtally (bench/python_bench.py) on 10M-cell grids
# of the dem and float kinds of bench/gen_grid.py: reading beside rasterio and
# numpy.loadtxt, the census of a file beside gridcensus and rasterio + numpy.unique,
# the census of an array beside numpy.unique, and writing beside GDAL's AAIGrid
# writer; medians of the repeats, peak memory, and whether each writer's file
# reads back bit for bit. Prints the machine, its load, and the tables.
#
#   bench/python.sh [--build DIR] [--cells 1e7] [--kinds "dem float"] [--repeats 3] [--data DIR]
#
# DIR is a release build with the Python package (default: build/release, built
# here with the release preset when it is missing).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"
cells=1e7
kinds="dem float"
repeats=3
data="$root/build/bench-data"
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$(cd "$2" && pwd)"; shift 2 ;;
    --cells) cells="$2"; shift 2 ;;
    --kinds) kinds="$2"; shift 2 ;;
    --repeats) repeats="$2"; shift 2 ;;
    --data) data="$2"; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

python=/usr/bin/python3
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"
if [ ! -d "$build/python/gridtally" ] || [ ! -x "$build/gridcensus" ]; then
  echo "building the Python package and gridcensus (release preset)" >&2
  release_build gridtally_python gridcensus
  build="$root/build/release"
fi
grep -q 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" || echo "warning: $build is not a release build" >&2

mkdir -p "$data"
grids=()
for kind in $kinds; do
  grids+=("$(generated_grid "$kind" "$cells")")
done

echo "machine: $(machine)"
echo "versions: $("$python" -c 'import numpy, rasterio; from osgeo import gdal; print("numpy", numpy.__version__, "rasterio", rasterio.__version__, "GDAL", gdal.__version__)')"
PYTHONPATH="$build/python" "$python" "$root/bench/python_bench.py" --repeats "$repeats" "$build/gridcensus" "${grids[@]}"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
