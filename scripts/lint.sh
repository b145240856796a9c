#!/usr/bin/env bash
# Static checks of the native code, one step each, runnable alone:
#   scripts/lint.sh tidy   clang-tidy (.clang-tidy) over every file of src/ in
#                          build/compile_commands.json that changed since it last passed
#                          (BW_TIDY_CACHE, scripts/tidy_cache.py), in parallel; any finding fails
#   scripts/lint.sh format clang-format (.clang-format) over src/, tools/ and bench/; a file
#                          that it would change fails
set -euo pipefail
cd "$(dirname "$0")/.."

tidy() {
  local modules=() dir name
  for dir in src/*/; do
    name=$(basename "$dir")
    modules+=("$name")
  done
  local pattern
  pattern="$PWD/src/(main_posix\.cpp|($(IFS='|'; echo "${modules[*]}"))/)"
  [ -f build/compile_commands.json ] || cmake --preset default >/dev/null
  # Each file once (src/main_posix.cpp is built into several executables), only those in scope,
  # and only those whose sources, headers, flags or checks changed since clang-tidy last passed
  # them (scripts/tidy_cache.py; the cache is the user's, for every clone on the machine).
  local cache="${BW_TIDY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brindleway/clang-tidy}"
  local counts kept passed
  counts=$(python3 scripts/tidy_cache.py select "$pattern" "$cache" clang-tidy-14)
  read -r kept passed <<<"$counts"
  if [ "$kept" = 0 ]; then
    echo "clang-tidy: no findings in ${modules[*]} ($passed files unchanged since they passed)"
    return 0
  fi
  # The build uses GCC; its warning options that clang does not know are no findings.
  run-clang-tidy-14 -p build/tidy -quiet -j "$(nproc)" -header-filter "$pattern" \
    -extra-arg=-Wno-unknown-warning-option > build/clang-tidy.log 2>&1 || {
    grep -E '(warning|error):' build/clang-tidy.log | sort -u
    echo "clang-tidy: findings above (the whole output is in build/clang-tidy.log)"
    return 1
  }
  python3 scripts/tidy_cache.py record "$cache"
  echo "clang-tidy: no findings in ${modules[*]} ($kept files checked, $passed unchanged since they passed)"
  return 0
}

format() {
  find src tools bench -name '*.cpp' -o -name '*.h' | sort | xargs clang-format-14 --dry-run -Werror
  echo "clang-format: no changes needed"
}

case "${1:-}" in
  tidy) tidy ;;
  format) format ;;
  *) echo "usage: $0 tidy|format" >&2; exit 2 ;;
esac
