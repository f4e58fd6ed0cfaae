#!/usr/bin/env bash
# Usage: each_allocation_fails.sh SHIM PROGRAM [ARGUMENT...]
# Runs PROGRAM with its arguments once as it is, then again with its first, second,
# third ... allocation made to fail (SHIM, the failing_malloc library, preloaded),
# until a run makes fewer allocations than the one that was to fail. Each run that
# met its failure must end as the plain run did (same status, same output, same
# standard error) or with status 1, nothing on standard output and exactly one line
# on standard error. Prints the outcomes by kind and exits non-zero on any other.
set -uo pipefail
[ $# -ge 2 ] || { echo "Usage: each_allocation_fails.sh SHIM PROGRAM [ARGUMENT...]" >&2; exit 2; }
shim=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Far above the allocations of a small run; a loop that reaches it has lost count.
limit=${GRIDTALLY_FAIL_ALLOCATION_LIMIT:-100000}

"$@" >"$work/expected.out" 2>"$work/expected.err"
expected_status=$?

failures=0
declare -A kinds
n=0
while :; do
  n=$((n + 1))
  if [ "$n" -gt "$limit" ]; then
    echo "FAIL: still allocating after $limit allocations" >&2
    exit 1
  fi
  rm -f "$work/mark"
  # The group's own standard error takes the shell's notice of a killed run.
  { GRIDTALLY_FAIL_ALLOCATION=$n GRIDTALLY_FAIL_ALLOCATION_MARK=$work/mark LD_PRELOAD=$shim \
    "$@" >"$work/out" 2>"$work/err"; } 2>/dev/null
  status=$?
  if [ ! -e "$work/mark" ]; then
    # Fewer than n allocations: the failure never came, and all must be as before.
    if [ "$status" -ne "$expected_status" ] || ! cmp -s "$work/out" "$work/expected.out" ||
      ! cmp -s "$work/err" "$work/expected.err"; then
      echo "FAIL: with no allocation failing, the run under the shim differs from the plain run" >&2
      exit 1
    fi
    break
  fi
  if [ "$status" -eq "$expected_status" ] && cmp -s "$work/out" "$work/expected.out" &&
    cmp -s "$work/err" "$work/expected.err"; then
    kind="as without the failure"
  elif [ "$status" -eq 1 ] && [ ! -s "$work/out" ] && [ "$(wc -l <"$work/err")" -eq 1 ] &&
    [ "$(tail -c 1 "$work/err" | od -An -c | tr -d ' ')" = '\n' ]; then
    kind="status 1: $(cat "$work/err")"
  else
    failures=$((failures + 1))
    kind="WRONG"
    echo "FAIL: allocation $n: status $status, $(wc -c <"$work/out") bytes of output, standard error:" >&2
    head -c 2000 "$work/err" | sed 's/^/  /' >&2
  fi
  kinds[$kind]=$((${kinds[$kind]:-0} + 1))
done

echo "$*: $((n - 1)) allocations, each made to fail in turn:"
for kind in "${!kinds[@]}"; do printf '  %5d  %s\n' "${kinds[$kind]}" "$kind"; done | sort -k2
if [ "$n" -eq 1 ]; then
  echo "FAIL: the shim made no allocation fail; is it preloaded?" >&2
  exit 1
fi
[ "$failures" -eq 0 ]
