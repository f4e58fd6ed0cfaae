#!/usr/bin/env bash
# Usage: tools/check-consumer.sh PREFIX WORKDIR [LIBDIR]
# Checks an installed gridtally under PREFIX (its libraries in PREFIX/LIBDIR, by
# default PREFIX/lib) against the release build tree: the installed command gives
# the same results, the version header carries the project version, and
# examples/consumer builds in WORKDIR and runs, once through the CMake package and
# once through pkg-config, with the project version and from PREFIX. Exits non-zero
# on the first failure.
set -euo pipefail
[ $# -eq 2 ] || [ $# -eq 3 ] || { echo "Usage: tools/check-consumer.sh PREFIX WORKDIR [LIBDIR]" >&2; exit 2; }
prefix=$1
work=$2
libdir=$prefix/${3:-lib}
root=$(cd "$(dirname "$0")/.." && pwd)
grid=$root/examples/landcover.asc
version=$(sed -n 's/^project(GridTally VERSION \([^ ]*\).*/\1/p' "$root/CMakeLists.txt")

fail() {
  echo "check-consumer: $*" >&2
  exit 1
}

mkdir -p "$work"
"$root/build/release/gridtally" "$grid" >"$work/expected.txt"
"$prefix/bin/gridtally" "$grid" >"$work/installed.txt"
cmp "$work/expected.txt" "$work/installed.txt" || fail "$prefix/bin/gridtally differs from the build tree's"
# The installed gridcensus, started from its prefix, counts the same cells alike.
"$prefix/bin/gridcensus" "$grid" | cmp - "$work/expected.txt" || fail "$prefix/bin/gridcensus differs from gridtally"

# Runs the example on the grid twice over: it names both with their sizes, and its
# census of the first is the command's output.
check_run() {
  local program=$1 dir=$2
  "$program" "$grid" "$grid" >"$dir/out.txt"
  [ "$(grep -c "^$grid: 24 columns, 16 rows, cell size 30\$" "$dir/out.txt")" = 2 ] ||
    fail "$program: the grid sizes are not as expected: $(head -3 "$dir/out.txt")"
  # The landcover average reaches 40 in the cells of its classes 41 and above.
  local above
  above=$(awk '$1 >= 40 { n += $2 } END { print n }' "$work/expected.txt")
  grep -qx "average of 2 grids at or above 40: $above cells" "$dir/out.txt" ||
    fail "$program: the thresholded average is not as expected"
  grep -qx "ncols 24" "$dir/out.txt" || fail "$program: the thresholded average grid was not written"
  sed '1,/^census of /d' "$dir/out.txt" >"$dir/census.txt"
  cmp "$work/expected.txt" "$dir/census.txt" || fail "$program: the census differs from gridtally's"
  if "$program" "$work/missing.asc" >"$dir/missing.txt" 2>&1; then
    fail "$program: a missing grid was not reported"
  fi
  grep -qx "Unable to open file $work/missing.asc" "$dir/missing.txt" || fail "$program: unexpected message for a missing grid"
}

# Through the CMake package, which must be the one under PREFIX.
cmake -S "$root/examples/consumer" -B "$work/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" | tee "$work/cmake.log"
grep -qx -- "-- GridTally $version found in $libdir/cmake/GridTally" "$work/cmake.log" ||
  fail "the CMake package $version was not found in $prefix"
cmake --build "$work/cmake"
check_run "$work/cmake/consumer" "$work/cmake"

# Through pkg-config. A shared library outside the loader's path is found through
# the run path given at link time, or through LD_LIBRARY_PATH: both are tried.
export PKG_CONFIG_PATH=$libdir/pkgconfig
[ "$(pkg-config --modversion gridtally)" = "$version" ] || fail "gridtally.pc does not carry the version $version"
[ "$(pkg-config --variable=libdir gridtally)" -ef "$libdir" ] || fail "gridtally.pc was not found in $libdir"
mkdir -p "$work/make" "$work/make-rpath"
make -C "$work/make" -f "$root/examples/consumer/Makefile"
LD_LIBRARY_PATH=$libdir check_run "$work/make/consumer" "$work/make"
make -C "$work/make-rpath" -f "$root/examples/consumer/Makefile" LDFLAGS="-Wl,-rpath,$(pkg-config --variable=libdir gridtally)"
check_run "$work/make-rpath/consumer" "$work/make-rpath"

# The version header, as a consumer reads it.
cat >"$work/version.cpp" <<'EOF'
#include <cstdio>

#include "GridTallyVersion.h"

int main() {
  std::printf("%s %d.%d.%d\n", GRIDTALLY_VERSION, GRIDTALLY_VERSION_MAJOR, GRIDTALLY_VERSION_MINOR,
              GRIDTALLY_VERSION_PATCH);
}
EOF
c++ -std=c++17 $(pkg-config --cflags gridtally) -o "$work/version" "$work/version.cpp"
[ "$("$work/version")" = "$version $version" ] || fail "GridTallyVersion.h says $("$work/version"), not $version"
echo "check-consumer: the installation under $prefix works"
