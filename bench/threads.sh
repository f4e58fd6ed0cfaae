#!/usr/bin/env bash
# Times gridcensus on 1, 2, ... threads (-j N) on canonical grids, in one run.
#
#   bench/threads.sh [--sizes "1e7"] [--kinds "landcover dem float"]
#                    [--threads "1 2"] [--repeats 5] [--data DIR]
#
# For each kind and size it generates the grid (bench/gen_grid.py, the same bytes
# every time) and times gridcensus -j N FILE for each N in turns (release build),
# each run with the grid in the page cache, checking that every N writes the bytes
# that -j 1 writes. It prints the median times, the speed-up over -j 1 and the peak
# memory (maximum resident set size), and writes them to DATA/threads.tsv.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
sizes="1e7"
kinds="landcover dem float"
threads="1 2"
repeats=5
data="$root/build/bench-data"
while [ $# -gt 0 ]; do
  case "$1" in
    --sizes) sizes="$2"; shift 2 ;;
    --kinds) kinds="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    --repeats) repeats="$2"; shift 2 ;;
    --data) data="$2"; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"
mkdir -p "$data"
echo "building gridcensus (release preset)" >&2
release_build gridcensus
gridcensus="$root/build/release/gridcensus"

results="$data/threads.tsv"
printf 'kind\tcells\tbytes\tthreads\tseconds\tspeedup\trss_kb\n' >"$results"
for size in $sizes; do
  for kind in $kinds; do
    grid=$(generated_grid "$kind" "$size")
    cells=$(grid_cells "$grid")
    bytes=$(stat -c %s "$grid")
    echo "timing $kind at $cells cells" >&2
    rm -f "$data"/t.j*
    for ((i = 0; i < repeats; i++)); do
      for n in $threads; do timed "$data/t.j$n" "$grid" "'$gridcensus' -j $n '$grid' >'$data/out.j$n'"; done
    done
    first=""
    for n in $threads; do
      if [ -z "$first" ]; then
        first=$n
      elif ! cmp -s "$data/out.j$first" "$data/out.j$n"; then
        echo "MISMATCH: gridcensus -j $n and -j $first differ on $grid" >&2
        exit 1
      fi
    done
    read -r base _ < <(median "$data/t.j$first")
    for n in $threads; do
      read -r s kb < <(median "$data/t.j$n")
      printf '%s\t%s\t%s\t%s\t%.3f\t%.2f\t%s\n' "$kind" "$cells" "$bytes" "$n" "$s" "$(echo "$base / $s" | bc -l)" \
        "$kb" >>"$results"
    done
  done
done
column -t -s $'\t' "$results"
