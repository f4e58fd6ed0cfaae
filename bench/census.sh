#!/usr/bin/env bash
# Benchmarks the value census side by side with GDAL + numpy and the parse limit.
#
#   bench/census.sh [--sizes "1e6 1e7 1e8"] [--kinds "landcover dem float smooth uniform negative exponent texts"]
#                   [--repeats 3] [--data DIR] [--keep] [--library [--library-sizes "1e6 1e7"]]
#                   [--gridtally PATH] [--baseline PATH]
#
# For each kind and size it generates the grid (once, the same bytes every time:
# bench/gen_grid.py for landcover, dem and float, bench/gen_mixed_grid.py for
# smooth, uniform, negative, exponent and texts, a second generator whose value
# mixes the census was not tuned on; texts holds only texts that the census counts
# by text), times gridtally (release build, or the one given), GDAL + numpy
# (bench/gdal_census.py) and the parse-limit probe (bench/parse_limit.cpp), checks
# that gridtally and GDAL + numpy print the same bytes, and prints a table of
# median times, ratios and peak memory (maximum resident set size). The figures go
# to DATA/results.tsv and a plot of time against cells to DATA/census.png.
# With --baseline it also times a second gridtally (an earlier build), checks that
# it prints the same bytes, and adds its time and the ratio of the two to the table.
# Grids over 1 GB are deleted at the end unless --keep is given. With --library it
# also times LoadARCGISFile and CountValues(TMap*) (bench/census/library_bench.cpp)
# on every kind, at the sizes of --library-sizes (default: all): a loaded map of
# 100 million all-distinct cells and its table of counts take some 8 GB.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
sizes="1e6 1e7 1e8"
kinds="landcover dem float smooth uniform negative exponent texts"
repeats=3
data="$root/build/bench-data"
keep=0
library=0
library_sizes=""
gridtally=""
baseline=""
while [ $# -gt 0 ]; do
  case "$1" in
    --sizes) sizes="$2"; shift 2 ;;
    --kinds) kinds="$2"; shift 2 ;;
    --repeats) repeats="$2"; shift 2 ;;
    --data) data="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    --library) library=1; shift ;;
    --library-sizes) library_sizes="$2"; shift 2 ;;
    --gridtally) gridtally="$2"; shift 2 ;;
    --baseline) baseline="$2"; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

python=/usr/bin/python3
if ! "$python" -c 'import numpy, osgeo' 2>/dev/null; then
  echo "installing python3-gdal and python3-numpy" >&2
  apt-get install -y python3-gdal python3-numpy >/dev/null
fi
[ -x /usr/bin/time ] || apt-get install -y time >/dev/null

# shellcheck source=bench/common.sh
source "$root/bench/common.sh"
mkdir -p "$data"
echo "machine: $(machine)"
if [ -z "$gridtally" ]; then
  echo "building gridtally (release preset)" >&2
  release_build gridtally
  gridtally="$root/build/release/gridtally"
fi
echo "gridtally: $gridtally${baseline:+, baseline: $baseline}"
release_build census_parse_limit
probe="$root/build/release/bench/census/census_parse_limit"

# Runs a command `repeats` times; prints "median_seconds max_rss_kb" and leaves the
# output of the last run in $3.
measure() {
  local name="$1" grid="$2" out="$3"; shift 3
  local log="$data/t.$name"
  rm -f "$log"
  # The OpenBLAS variables slow a current numpy; they are dropped for these runs only.
  local command
  command="$(printf '%q ' env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE "$@" "$grid")>$(printf '%q' "$out")"
  for ((i = 0; i < repeats; i++)); do timed "$log" "$grid" "$command"; done
  median "$log"
}

results="$data/results.tsv"
printf 'kind\tcells\tbytes\tdistinct\ttool\tseconds\tmax_rss_kb\n' >"$results"
for size in $sizes; do
  for kind in $kinds; do
    grid=$(generated_grid "$kind" "$size")
    cells=$(grid_cells "$grid")
    bytes=$(stat -c %s "$grid")
    echo "timing $kind at $cells cells" >&2
    read -r gt_s gt_kb < <(measure gridtally "$grid" "$data/out.gridtally" "$gridtally")
    read -r gd_s gd_kb < <(measure gdal "$grid" "$data/out.gdal" "$python" "$root/bench/gdal_census.py")
    read -r pl_s pl_kb < <(measure limit "$grid" "$data/out.limit" "$probe")
    if ! cmp -s "$data/out.gridtally" "$data/out.gdal"; then
      echo "MISMATCH: gridtally and GDAL + numpy differ on $grid" >&2
      exit 1
    fi
    distinct=$(wc -l <"$data/out.gridtally")
    rows=("gridtally $gt_s $gt_kb" "gdal+numpy $gd_s $gd_kb" "parse-limit $pl_s $pl_kb")
    if [ -n "$baseline" ]; then
      read -r bl_s bl_kb < <(measure baseline "$grid" "$data/out.baseline" "$baseline")
      if ! cmp -s "$data/out.gridtally" "$data/out.baseline"; then
        echo "MISMATCH: gridtally and the baseline differ on $grid" >&2
        exit 1
      fi
      rows+=("baseline $bl_s $bl_kb")
    fi
    for row in "${rows[@]}"; do
      set -- $row
      printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$kind" "$cells" "$bytes" "$distinct" "$1" "$2" "$3" >>"$results"
    done
  done
done

"$python" - "$results" "$data/census.png" <<'PY'
import sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1])][1:]
table = {}
for kind, cells, size, distinct, tool, seconds, rss in rows:
    table.setdefault((kind, int(cells), int(size), int(distinct)), {})[tool] = (float(seconds), int(rss))
baseline = any("baseline" in t for t in table.values())
print("| kind | cells | MB | distinct | gridtally s | GDAL+numpy s | limit s | GDAL / gridtally | gridtally / limit "
      "| ns/cell | gridtally MB | GDAL MB | B/cell |" + (" baseline s | gridtally / baseline |" if baseline else ""))
print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|" + ("---:|---:|" if baseline else ""))
for (kind, cells, size, distinct), t in table.items():
    g, d, l = t["gridtally"], t["gdal+numpy"], t["parse-limit"]
    line = "| %s | %d | %.0f | %d | %.3f | %.2f | %.3f | %.1fx | %.2fx | %.1f | %.1f | %.0f | %.1f |" % (
        kind, cells, size / 1e6, distinct, g[0], d[0], l[0], d[0] / g[0], g[0] / l[0], g[0] / cells * 1e9,
        g[1] / 1024, d[1] / 1024, g[1] * 1024 / cells)
    if baseline:
        b = t["baseline"]
        line += " %.3f | %.2fx |" % (b[0], g[0] / b[0])
    print(line)
try:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    print("matplotlib is missing (apt-get install python3-matplotlib): no plot drawn")
    sys.exit(0)
kinds = sorted({k[0] for k in table})
columns = min(4, len(kinds))
rows = (len(kinds) + columns - 1) // columns
fig, axes = plt.subplots(rows, columns, figsize=(4.5 * columns, 4 * rows), squeeze=False)
for ax in axes.flat[len(kinds):]:
    ax.set_visible(False)
for ax, kind in zip(axes.flat, kinds):
    keys = sorted(k for k in table if k[0] == kind)
    cells = [k[1] for k in keys]
    for tool, style in (("gdal+numpy", "s-"), ("gridtally", "o-"), ("parse-limit", "^--")):
        ax.plot(cells, [table[k][tool][0] for k in keys], style, label=tool)
    ax.set_xscale("log")
    ax.set_yscale("log")
    ax.set_title(kind)
    ax.set_xlabel("cells")
    ax.set_ylabel("seconds (median)")
    ax.grid(True, which="both", alpha=0.3)
    ax.legend()
fig.tight_layout()
fig.savefig(sys.argv[2], dpi=100)
print("plot: " + sys.argv[2])
PY

if [ "$library" -eq 1 ]; then
  release_build census_library_bench
  echo
  echo "library: LoadARCGISFile and CountValues(TMap*), medians of $repeats"
  for size in ${library_sizes:-$sizes}; do
    for kind in $kinds; do
      grid="$data/$kind-$size.asc"
      [ -s "$grid" ] || continue
      echo "$kind $size: $("$root/build/release/bench/census/census_library_bench" "$grid" "$repeats")," \
        "parse limit $(measure limit "$grid" "$data/out.limit" "$probe" | cut -d' ' -f1) s"
    done
  done
fi

if [ "$keep" -eq 0 ]; then
  find "$data" -name '*.asc' -size +1G -delete
fi
