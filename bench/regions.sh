#!/bin/sh
# Builds the sub-map insertion and trend-map benchmark with the release preset and
# prints its timings.
set -e
cd "$(dirname "$0")/.."
root=$PWD
# shellcheck source=bench/common.sh
. bench/common.sh
release_build regions_bench
exec build/release/bench/regions_bench
