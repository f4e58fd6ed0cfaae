#!/usr/bin/env bash
# Installs the project into a temporary prefix, once with the static library (the
# release build) and once with the shared one, and checks the installed tree: the
# headers are exactly the public ones, each compiles on its own, and
# tools/check-consumer.sh passes (the installed command, and examples/consumer
# through the CMake package and through pkg-config). The shared build is configured
# as if GoogleTest were missing, which must leave the tests off and still build the
# command. Last, examples/embedded builds GridTally inside another project and must
# build and install only what that project asks for. Exits non-zero on the first
# failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "check-install: $*" >&2
  exit 1
}

# The installed headers: the public ones (GRIDTALLY_PUBLIC_HEADER_NAMES in
# cmake/Install.cmake) and the generated version header, nothing else.
expected_headers="GridTallyVersion.h TARCGISFileTools.h TAxis.h TAxisTools.h TMap.h TMapTools.h TPoint.h TPointTools.h
TVectorTools.h TGridCells.h TGridHeader.h TGridFault.h TCellPlace.h TByteSource.h"
expected_headers=$(tr ' ' '\n' <<<"$expected_headers" | sort)

cmake --preset release
cmake --build --preset release -j2 --target gridtally gridcensus gridmap

cmake -S . -B build/install-shared -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON | tee "$work/shared-configure.log"
grep -qx -- "-- GoogleTest not found: the tests are off.*" "$work/shared-configure.log" ||
  fail "a build without GoogleTest does not say that the tests are off"
cmake --build build/install-shared -j2
[ -x build/install-shared/gridtally ] && [ -x build/install-shared/gridcensus ] || fail "a build without GoogleTest did not build the commands"

check_prefix() {
  local kind=$1 build=$2
  local prefix=$work/$kind/prefix
  echo "== $kind library"
  cmake --install "$build" --prefix "$prefix"

  local lib
  if [ "$kind" = static ]; then lib=libgridmap.a; else lib=libgridmap.so; fi
  [ -e "$prefix/lib/$lib" ] || fail "$lib is not installed"
  [ -f "$prefix/share/man/man1/gridtally.1.gz" ] && [ -f "$prefix/share/man/man1/gridcensus.1.gz" ] ||
    fail "the compressed manual pages are not installed"

  local installed
  installed=$(cd "$prefix/include/gridtally" && find . -type f | sed 's|^\./||' | sort)
  [ "$installed" = "$expected_headers" ] ||
    fail "the installed headers are not the public ones: $(diff <(echo "$expected_headers") <(echo "$installed") | tr '\n' ' ')"

  # Every public header stands alone, with nothing but the installed headers, and
  # all of them go together into one program.
  local header all=""
  for header in $installed; do
    echo "#include \"$header\"" |
      c++ -std=c++17 -fsyntax-only -Wall -Wextra -Wpedantic -Werror -I"$prefix/include/gridtally" -x c++ - ||
      fail "installed header $header does not compile on its own"
    all+="#include \"$header\""$'\n'
  done
  printf '%sint main() {}\n' "$all" |
    c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror -I"$prefix/include/gridtally" -x c++ - -o "$work/$kind/all-headers" \
      -L"$prefix/lib" -lgridmap -pthread || fail "the installed headers do not build a program together"

  tools/check-consumer.sh "$prefix" "$work/$kind"
}

check_prefix static build/release
check_prefix shared build/install-shared

echo "== embedded in another project"
embedded=$work/embedded
mkdir -p "$embedded"
cmake -S examples/embedded -B "$embedded/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$embedded/prefix" | tee "$embedded/configure.log"
grep -q "GTest\|GoogleTest not found" "$embedded/configure.log" && fail "the embedded build looks for GoogleTest"
[ ! -e "$embedded/build/CPackConfig.cmake" ] || fail "the embedded build configures a package"
cmake --build "$embedded/build" --target help >"$embedded/targets.txt"
! grep -q "gridmap_tests\|failing_malloc" "$embedded/targets.txt" || fail "the embedded build has the test targets"
cmake --build "$embedded/build" -j2
[ -x "$embedded/build/consumer" ] || fail "the embedded build did not build its own program"
built=$(cd "$embedded/build" && find . -name gridtally -type f)
[ -z "$built" ] || fail "the embedded build built the gridtally command: $built"
"$embedded/build/consumer" examples/landcover.asc | sed '1,/^census of /d' >"$embedded/census.txt"
build/release/gridtally examples/landcover.asc | cmp - "$embedded/census.txt" ||
  fail "the embedded build's census differs from gridtally's"
cmake --install "$embedded/build"
installed=$(cd "$embedded/prefix" && find . -type f -o -type l | sort)
[ "$installed" = "./bin/consumer" ] || fail "the embedded build installed more than its program: $installed"

echo "check-install: the installed library, headers, command and packages work, static and shared, and embedded"
