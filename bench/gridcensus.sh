#!/usr/bin/env bash
# Times gridcensus beside gridtally on canonical grids of every kind, in one run.
#
#   bench/gridcensus.sh [--sizes "1e7"] [--kinds "landcover dem float"]
#                       [--repeats 5] [--data DIR]
#
# For each kind and size it generates the grid (bench/gen_grid.py, the same bytes
# every time) and times, in turns so that both meet the same machine state,
# gridtally FILE and gridcensus FILE (release build), checking that their outputs
# are identical byte for byte. It then times gridcensus on the same cells read
# other ways (for information; gridtally reads none of them): through a pipe, as
# a .gz file, and with an upper-case header that gridtally refuses. It prints the
# median times, the ratio gridcensus / gridtally and the peak memory (maximum
# resident set size), and writes them to DATA/gridcensus.tsv.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
sizes="1e7"
kinds="landcover dem float"
repeats=5
data="$root/build/bench-data"
while [ $# -gt 0 ]; do
  case "$1" in
    --sizes) sizes="$2"; shift 2 ;;
    --kinds) kinds="$2"; shift 2 ;;
    --repeats) repeats="$2"; shift 2 ;;
    --data) data="$2"; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"
mkdir -p "$data"
echo "building gridtally and gridcensus (release preset)" >&2
release_build gridtally gridcensus
gridtally="$root/build/release/gridtally"
gridcensus="$root/build/release/gridcensus"

results="$data/gridcensus.tsv"
printf 'kind\tcells\tbytes\tcase\tgridtally_s\tgridcensus_s\tratio\tgridtally_rss_kb\tgridcensus_rss_kb\n' >"$results"
for size in $sizes; do
  for kind in $kinds; do
    grid=$(generated_grid "$kind" "$size")
    cells=$(grid_cells "$grid")
    bytes=$(stat -c %s "$grid")
    upper="$data/$kind-$size.upper.asc"
    [ -s "$upper" ] || awk 'NR <= 6 {$1 = toupper($1)} {print}' "$grid" >"$upper"
    zipped="$data/$kind-$size.asc.gz"
    [ -s "$zipped" ] || gzip -1 -c "$grid" >"$zipped"
    echo "timing $kind at $cells cells" >&2
    rm -f "$data"/t.*
    for ((i = 0; i < repeats; i++)); do
      timed "$data/t.tally" "$grid" "'$gridtally' '$grid' >'$data/out.tally'"
      timed "$data/t.census" "$grid" "'$gridcensus' '$grid' >'$data/out.census'"
      timed "$data/t.pipe" "$grid" "cat '$grid' | '$gridcensus' >'$data/out.pipe'"
      timed "$data/t.upper" "$upper" "'$gridcensus' '$upper' >'$data/out.upper'"
      timed "$data/t.gz" "$zipped" "'$gridcensus' '$zipped' >'$data/out.gz'"
    done
    for out in census pipe upper gz; do
      if ! cmp -s "$data/out.tally" "$data/out.$out"; then
        echo "MISMATCH: gridcensus ($out) and gridtally differ on $grid" >&2
        exit 1
      fi
    done
    read -r tally_s tally_kb < <(median "$data/t.tally")
    for case in census pipe upper gz; do
      read -r s kb < <(median "$data/t.$case")
      ratio=$(echo "$s / $tally_s" | bc -l)
      printf '%s\t%s\t%s\t%s\t%.3f\t%.3f\t%.3f\t%s\t%s\n' "$kind" "$cells" "$bytes" "$case" "$tally_s" "$s" "$ratio" \
        "$tally_kb" "$kb" >>"$results"
    done
  done
done
column -t -s $'\t' "$results"
