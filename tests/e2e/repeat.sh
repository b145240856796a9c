#!/usr/bin/env bash
# Runs one CTest test (an end-to-end suite, say) N times in a row from the build folder of the
# default preset, and stops at its first failure: a suite that holds passes every run, with no
# rerun. Each run's output is kept in build/artifacts/repeat/NAME-RUN.log; the last line says how
# many runs in a row passed. BW_CORES pins every run to those cores (taskset), e.g. two cores
# beside a build on the others.
#
#   tests/e2e/repeat.sh NAME [N]                        N defaults to 10
#   BW_CORES=12,13 tests/e2e/repeat.sh e2e_test_journey 10
set -euo pipefail
cd "$(dirname "$0")/../.."

[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 NAME [N]" >&2; exit 2; }
name=$1
runs=${2:-10}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "$0: N must be a positive number, not $runs" >&2; exit 2; }
pin=()
[ -z "${BW_CORES:-}" ] || pin=(taskset -c "$BW_CORES")

# The name must be one test: a pattern that matches none or several would count other runs. (A
# test's fixtures run with it, e2e_test_paint's browser tests say; they are not counted here.)
found=$(ctest --preset default -N -R "^${name}\$" -FA '.*' | sed -n 's/^ *Total Tests: //p')
[ "$found" = 1 ] || { echo "$0: no single CTest test is named $name (found ${found:-0})" >&2; exit 2; }

logs=build/artifacts/repeat
mkdir -p "$logs"
for ((run = 1; run <= runs; run++)); do
  log="$logs/$name-$run.log"
  started=$SECONDS
  if "${pin[@]}" ctest --preset default -R "^${name}\$" >"$log" 2>&1; then
    echo "$name: run $run of $runs passed in $((SECONDS - started)) s"
  else
    echo "$name: run $run of $runs FAILED in $((SECONDS - started)) s (see $log);" \
         "$((run - 1)) in a row passed before it"
    exit 1
  fi
done
echo "$name: $runs runs in a row passed"
