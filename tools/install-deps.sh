#!/usr/bin/env bash
# Installs what the project needs on Debian 12; a no-op when all is there. Uses sudo
# when not run as root.
#   tools/install-deps.sh          building the commands: a compiler, CMake, Ninja
#                                  and zlib (gzip grids)
#   tools/install-deps.sh --tests  also what the tests and checks use: GoogleTest,
#                                  GDAL and numpy for Python (the cross-check), the
#                                  Python module's build and tests (pybind11, Python's
#                                  headers, pytest, rasterio as a reference, affine
#                                  for its documented example, mypy for its stub),
#                                  its wheel (setuptools, wheel, pip, venv, build),
#                                  groff and man (the manual page), valgrind,
#                                  pkg-config, make, dpkg-dev and lintian (the package)
#   tools/install-deps.sh --fuzz   also clang and the libFuzzer runtime of its version
set -euo pipefail
usage() {
  echo "usage: tools/install-deps.sh [--tests] [--fuzz]" >&2
  exit 2
}
packages=(g++ cmake ninja-build zlib1g-dev)
fuzz=no
for arg in "$@"; do
  case $arg in
    --tests)
      packages+=(libgtest-dev python3-gdal python3-numpy pybind11-dev python3-dev python3-pytest python3-rasterio python3-affine python3-mypy python3-setuptools python3-wheel python3-pip python3-venv python3-build groff-base man-db valgrind pkgconf make file dpkg-dev lintian)
      ;;
    --fuzz)
      packages+=(clang)
      fuzz=yes
      ;;
    *) usage ;;
  esac
done

run() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    echo "install-deps: not root and no sudo: install as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
}

updated=no
install_missing() {
  missing=()
  local p
  for p in "$@"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$updated" = no ]; then
    run apt-get update
    updated=yes
  fi
  run env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

install_missing "${packages[@]}"
if [ "$fuzz" = yes ]; then
  # libFuzzer comes with the compiler runtime of clang's own version.
  major=$(clang -dumpversion | cut -d. -f1)
  install_missing "libclang-rt-$major-dev"
fi
