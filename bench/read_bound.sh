#!/usr/bin/env bash
# How far the reader of short decimals is from a bare loop that only finds tokens
# and turns them into doubles (bench/read_bound.cpp), on one thread, on a 10M-cell
# grid of the dem kind of bench/gen_grid.py, with the release build: the reader
# as it reads, and again with its block reading turned off.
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

# shellcheck source=bench/common.sh
source "$root/bench/common.sh"
release_build read_bound
grid=$(generated_grid dem "$cells")
echo "machine: $(machine)"
# The reader as it reads (a block at a time where the machine has AVX-512 with
# VBMI2), then token by token as on other machines.
echo -n "blocks where available: "
"$root/build/release/bench/read_bound" "$grid" "$repeats"
echo -n "token by token (GRIDTALLY_NO_AVX512): "
GRIDTALLY_NO_AVX512=1 "$root/build/release/bench/read_bound" "$grid" "$repeats"
