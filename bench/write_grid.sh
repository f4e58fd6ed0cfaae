#!/usr/bin/env bash
# Times the grid file writer on generated grids of 10 million cells (three kinds
# of values, and a one-column grid of as many rows) with the release build.
#
#   bench/write_grid.sh [--columns 4000] [--rows 2500] [--data DIR]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
columns=4000
rows=2500
data="$root/build/bench-data"
while [ $# -gt 0 ]; do
  case "$1" in
    --columns) columns="$2"; shift 2 ;;
    --rows) rows="$2"; shift 2 ;;
    --data) data="$2"; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

# shellcheck source=bench/common.sh
source "$root/bench/common.sh"
release_build write_grid
mkdir -p "$data"
program="$root/build/release/bench/write_grid"

for kind in integers decimals doubles; do
  "$program" "$columns" "$rows" "$kind" "$data/written.asc"
done
"$program" 1 $((columns * rows)) integers "$data/written.asc"
rm -f "$data/written.asc"
