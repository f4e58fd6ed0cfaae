#!/bin/sh
# Builds the map-algebra benchmark with the release preset and prints a table of
# timings. Arguments: map sizes in millions of cells (default 1 4 16).
set -e
cd "$(dirname "$0")/.."
root=$PWD
# shellcheck source=bench/common.sh
. bench/common.sh
release_build map_algebra_bench
echo "machine: $(machine)"
exec build/release/bench/map_algebra_bench "$@"
