#!/usr/bin/env bash
# Runs every test: installs what is missing, checks the formatting, builds (pages and native, the
# tests included), runs clang-tidy over the native code (scripts/lint.sh), then CTest, which holds
# the native unit tests, the layering checks, the page tests and the end-to-end tests; then builds
# the Windows program with mingw-w64 and runs its tests under wine (scripts/windows-tests.sh, which
# builds Brotli and libsodium from Debian's sources once per machine).
set -euo pipefail
cd "$(dirname "$0")/.."

# Each step is announced with the time since the start and the processor time that the finished
# steps' processes used (user and system, all cores together): what each step spends.
started=$SECONDS
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
step() {
  local cpu
  times >"$times_file"  # in this shell: a pipe or $(...) would ask a subshell, with no children
  cpu=$(awk 'END { split($1 " " $2, t, /[ms ]+/); printf "%d", t[1] * 60 + t[2] + t[3] * 60 + t[4] }' "$times_file")
  printf '==> [%dm%02ds, processor %dm%02ds] %s\n' $(((SECONDS - started) / 60)) \
    $(((SECONDS - started) % 60)) $((cpu / 60)) $((cpu % 60)) "$*"
}

step "Checking the Debian and npm packages"
bash scripts/install-deps.sh
# The pages' habits: ESLint (hooks rules, no import circles) and Prettier; a finding fails the run.
step "Pages: ESLint and Prettier"
(cd pages && npm run --silent lint && npm run --silent format:check)
step "clang-format"
bash scripts/lint.sh format
step "Building (build/)"
# A build folder that scripts/start.sh made has the tests turned off.
cmake --preset default -DBW_TESTS=ON >/dev/null
cmake --build --preset default
step "clang-tidy"
bash scripts/lint.sh tidy
step "CTest"
ctest --preset default -j "$(nproc)"
step "The Windows build and its tests under wine"
bash scripts/windows-tests.sh -j "$(nproc)"
step "All tests passed"
