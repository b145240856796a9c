#!/bin/sh
# Runs the fuzz target for a bounded number of runs over the seed corpus; new inputs go to a
# scratch folder, so the checked-in seeds never change. Any finding fails the run.
# usage: run.sh FUZZER SEEDS RUNS
set -eu
fuzzer=$1 seeds=$2 runs=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
exec_status=0
"$fuzzer" -runs="$runs" -max_len=4096 -seed=1 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$scratch/" "$scratch" "$seeds" || exec_status=$?
for finding in "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* "$scratch"/oom-*; do
  [ -e "$finding" ] || continue
  echo "finding: $finding ($(od -An -c "$finding" | head -c 400))"
done
exit "$exec_status"
