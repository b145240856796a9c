#!/usr/bin/env bash
# Static checks of the native code, one step each, runnable alone:
#   scripts/lint.sh tidy   clang-tidy (.clang-tidy) over every file of src/ in
#                          build/compile_commands.json, in parallel; any finding fails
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
  # Each file once (src/main_posix.cpp is built into several executables), only those in scope.
  mkdir -p build/tidy
  python3 - "$pattern" <<'PY'
import json, re, sys
seen, kept = set(), []
for entry in json.load(open("build/compile_commands.json")):
    if re.match(sys.argv[1], entry["file"]) and entry["file"] not in seen:
        seen.add(entry["file"])
        kept.append(entry)
json.dump(kept, open("build/tidy/compile_commands.json", "w"), indent=1)
PY
  # The build uses GCC; its warning options that clang does not know are no findings.
  run-clang-tidy-14 -p build/tidy -quiet -j "$(nproc)" -header-filter "$pattern" \
    -extra-arg=-Wno-unknown-warning-option > build/clang-tidy.log 2>&1 || {
    grep -E '(warning|error):' build/clang-tidy.log | sort -u
    echo "clang-tidy: findings above (the whole output is in build/clang-tidy.log)"
    return 1
  }
  echo "clang-tidy: no findings in ${modules[*]}"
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
