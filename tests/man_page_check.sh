#!/usr/bin/env bash
# Usage: man_page_check.sh PAGE VERSION
# Checks a configured manual page: its .TH line names the command with VERSION, and
# groff and man render it without a warning.
set -euo pipefail
[ $# -eq 2 ] || { echo "Usage: man_page_check.sh PAGE VERSION" >&2; exit 2; }
page=$1
version=$2
name=$(basename "$page")
name=${name%.*}
fail() {
  echo "$page: $*" >&2
  exit 1
}
for tool in groff man; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (tools/install-deps.sh installs it)"
done
th=$(grep -m1 '^\.TH ' "$page") || fail "no .TH line"
grep -qF " \"$name $version\" " <<<"$th" || fail "the .TH line does not carry \"$name $version\": $th"
warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns: $warnings"
rendered=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null)
[ -z "$rendered" ] || fail "man warns: $rendered"
MANWIDTH=80 man -l "$page" 2>/dev/null | tail -n 1 | grep -qF "$name $version" || fail "the page's footer lacks \"$name $version\""
echo "$page: version $version, renders cleanly"
