#!/usr/bin/env bash
# Builds the Debian package (the deb preset, then cpack), has lintian check it (any
# error or warning fails), installs it with apt-get, checks the installed command,
# manual page and library (tools/check-consumer.sh with the prefix /usr and the
# multiarch library folder), and removes the package again. Refuses to run when a
# gridtally package is installed already, so that the machine is left as it was
# found.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
work=$(mktemp -d)
installed=no
run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
remove_package() { run env DEBIAN_FRONTEND=noninteractive apt-get remove -y gridtally; }
cleanup() {
  [ "$installed" = no ] || remove_package
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "check-deb: $*" >&2
  exit 1
}

for tool in lintian man dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (tools/install-deps.sh installs it)"
done
if dpkg-query -W -f '${Status}' gridtally 2>/dev/null | grep -q ' installed$'; then
  fail "a gridtally package is installed already; remove it first"
fi

version=$(sed -n 's/^project(GridTally VERSION \([^ ]*\).*/\1/p' CMakeLists.txt)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
cmake --preset deb
cmake --build --preset deb -j2
rm -f build/deb/gridtally_*.deb
(cd build/deb && cpack)
debs=(build/deb/gridtally_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package, found: ${debs[*]}"
deb=$root/${debs[0]}

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/gridtally ./usr/share/man/man1/gridtally.1.gz ./usr/bin/gridcensus \
  ./usr/share/man/man1/gridcensus.1.gz ./usr/share/doc/gridtally/copyright \
  ./usr/share/doc/gridtally/changelog.gz "./usr/lib/$multiarch/libgridmap.a" ./usr/include/gridtally/TMap.h \
  ./usr/include/gridtally/GridTallyVersion.h "./usr/lib/$multiarch/cmake/GridTally/GridTallyConfig.cmake" \
  "./usr/lib/$multiarch/pkgconfig/gridtally.pc"; do
  grep -q " $path\$" <<<"$contents" || fail "the package lacks $path"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
[ -n "$(dpkg-deb -f "$deb" Depends)" ] || fail "the package declares no dependencies"

# lintian runs as root in CI, which it merely frowns upon.
lintian_status=0
lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 || lintian_status=$?
grep -v 'running with root privileges is not recommended' "$work/lintian.txt" || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors or warnings (above)"
echo "check-deb: lintian $(lintian --print-version) reports no error and no warning"

# The packaged manual page carries the version in its header and renders cleanly.
dpkg-deb -x "$deb" "$work/root"
for page in gridtally gridcensus; do
  zcat "$work/root/usr/share/man/man1/$page.1.gz" >"$work/$page.1"
  bash tests/man_page_check.sh "$work/$page.1" "$version"
done

installed=yes
run env DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"

# The usage message and its status, then the results and the library.
status=0
/usr/bin/gridtally >/dev/null 2>"$work/usage.txt" || status=$?
[ "$status" -eq 2 ] && grep -qx "Usage: gridtally ASCFile" "$work/usage.txt" || fail "the installed gridtally's usage is wrong"
[ "$(/usr/bin/gridcensus --version)" = "gridcensus $version" ] || fail "the installed gridcensus's version is wrong"
gzip -c examples/landcover.asc | /usr/bin/gridcensus - | cmp -s - <(/usr/bin/gridtally examples/landcover.asc) ||
  fail "the installed gridcensus does not count a gzip stream as gridtally counts the grid"
tools/check-consumer.sh /usr "$work/consumer" "lib/$multiarch"

# dpkg may be told to leave manual pages out (path-exclude, as in slim images).
if [ -e /usr/share/man/man1/gridtally.1.gz ]; then
  [ "$(man -w gridtally)" = /usr/share/man/man1/gridtally.1.gz ] || fail "man does not find the gridtally page"
else
  grep -rqs 'path-exclude=*/usr/share/man' /etc/dpkg/dpkg.cfg.d/ ||
    fail "the manual page was not installed"
  echo "check-deb: dpkg's configuration leaves manual pages out; the installed page is not checked"
fi

remove_package
installed=no
! dpkg-query -W -f '${Status}' gridtally 2>/dev/null | grep -q ' installed$' || fail "the package is still installed"
[ ! -e /usr/bin/gridtally ] || fail "/usr/bin/gridtally is left behind"
[ ! -e /usr/bin/gridcensus ] || fail "/usr/bin/gridcensus is left behind"
echo "check-deb: $(basename "$deb") is lintian-clean, installs, works and removes cleanly"
