#!/usr/bin/env bash
# Builds the Python package's wheel offline as the README says (pip wheel at the
# root, the system's setuptools and wheel, no index), checks what it holds (the
# compiled core, the stub and py.typed, the licence, the version of CMakeLists.txt),
# installs it into a fresh venv that sees the system's numpy and GDAL, and there,
# away from the sources: imports it, runs the package's tests and the examples of
# docs/python.md on it, and checks its stub with stubtest as a user's mypy finds it.
# Last, the source distribution (python3 -m build --sdist) must hold what CMake
# builds from. Exits non-zero on the first failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# Debian's interpreter: the first python3 on PATH may be one without numpy.
python=${GRIDTALLY_PYTHON:-/usr/bin/python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "check-wheel: $*" >&2
  exit 1
}

version=$(sed -n 's/^project(GridTally VERSION \([^ ]*\).*/\1/p' CMakeLists.txt)
"$python" -m pip wheel --no-build-isolation --no-index --no-deps -w "$work/dist" .
wheels=("$work"/dist/gridtally-*.whl)
[ ${#wheels[@]} -eq 1 ] && [ -f "${wheels[0]}" ] || fail "expected one wheel, found: ${wheels[*]}"
wheel=${wheels[0]}
[[ $(basename "$wheel") == gridtally-$version-* ]] || fail "the wheel's version is not $version: $wheel"

contents=$("$python" -m zipfile -l "$wheel" | awk 'NR > 1 {print $1}')
for file in gridtally/__init__.py gridtally/__init__.pyi gridtally/py.typed "gridtally-$version.dist-info/LICENSE"; do
  grep -qx "$file" <<<"$contents" || fail "the wheel lacks $file"
done
grep -q '^gridtally/_core\..*\.so$' <<<"$contents" || fail "the wheel lacks the compiled core"
metadata=$("$python" -c 'import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]).decode())' \
  "$wheel" "gridtally-$version.dist-info/METADATA")
for line in "License: MIT" "Requires-Dist: numpy" "Version: $version"; do
  grep -qx "$line" <<<"$metadata" || fail "the wheel's metadata lacks \"$line\""
done

"$python" -m venv --system-site-packages "$work/venv"
venv_python=$work/venv/bin/python
"$venv_python" -m pip install --no-index --no-deps "$wheel"

# From outside the sources, so that nothing but the installed package is imported.
cd "$work"
"$venv_python" - "$root/examples/landcover.asc" "$version" <<'EOF'
import os, sys
import gridtally as gt
path, version = sys.argv[1:]
assert gt.__file__.startswith(sys.prefix), f"gridtally imported from {gt.__file__}, not the venv"
assert gt.__version__ == version, gt.__version__
grid = gt.read(path)
assert grid.data.shape == (grid.header.nrows, grid.header.ncols)
counted = gt.census(path)
assert counted.counts.sum() == grid.data.size
gt.write("copy.asc", grid)
assert (gt.read("copy.asc").data == grid.data).all()
print(f"check-wheel: gridtally {version} imports from {os.path.dirname(gt.__file__)} and reads, counts and writes")
EOF
"$venv_python" -m pytest -q -p no:cacheprovider "$root/tests/python"
"$venv_python" "$root/tests/docs_python_check.py" "$root/docs/python.md" "$root/examples/landcover.asc"
# The stub as a user's mypy finds it: the installed package's py.typed and .pyi.
if "$venv_python" -c "import mypy.stubtest" 2>/dev/null; then
  MYPY_CACHE_DIR=$work/mypy "$venv_python" -m mypy.stubtest gridtally
else
  echo "check-wheel: mypy is not installed; the installed stub is not checked (tools/install-deps.sh --tests installs it)"
fi
cd "$root"

"$python" -m build --no-isolation --sdist -o "$work/sdist" . >"$work/sdist.log" 2>&1 ||
  { cat "$work/sdist.log"; fail "python3 -m build --sdist failed"; }
sdist=("$work"/sdist/gridtally-"$version".tar.gz)
[ -f "${sdist[0]}" ] || fail "python3 -m build made no gridtally-$version.tar.gz"
listed=$(tar tzf "${sdist[0]}" | sed "s|^gridtally-$version/||")
for file in CMakeLists.txt LICENSE setup.py pyproject.toml cmake/Install.cmake src/python/CMakeLists.txt \
  src/python/gridtally/__init__.pyi src/python/gridtally/py.typed docs/gridtally.1.in docs/python.md; do
  grep -qx "$file" <<<"$listed" || fail "the source distribution lacks $file"
done
echo "check-wheel: $(basename "$wheel") builds offline, installs into a venv, passes the package's tests there, and its source distribution is complete"
