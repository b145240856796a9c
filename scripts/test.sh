#!/usr/bin/env bash
# Runs every test: installs what is missing, checks the formatting, builds (pages and native, the
# tests included), runs clang-tidy over the native code (scripts/lint.sh), then CTest, which holds
# the native unit tests, the layering checks, the page tests and the end-to-end tests, while the
# Windows program is built with mingw-w64 beside it; then the Windows tests under wine
# (scripts/windows-tests.sh, which builds Brotli and libsodium from Debian's sources once per
# machine).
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
step "CTest, and the Windows build beside it (its output in build/windows-build.log)"
# CTest's end-to-end tests run one after the other (they share one lock) and spend most of their
# time waiting for windows and the simulated League; the Windows build (its dependencies, the
# WebView2 SDK, the cross build) takes the processor time they leave, at the lowest priority so
# that it slows them as little as it can.
nice -n 19 bash scripts/windows-tests.sh --build-only >build/windows-build.log 2>&1 &
windows_build=$!
trap 'kill "$windows_build" 2>/dev/null || true; rm -f "$times_file"' EXIT
ctest_code=0
ctest --preset default -j "$(nproc)" || ctest_code=$?
windows_code=0
wait "$windows_build" || windows_code=$?
trap 'rm -f "$times_file"' EXIT
if [ "$windows_code" != 0 ]; then
  tail -n 40 build/windows-build.log
  echo "test.sh: the Windows build failed (exit $windows_code); its whole output is in build/windows-build.log"
fi
[ "$ctest_code" = 0 ] && [ "$windows_code" = 0 ] || exit 1
step "The Windows tests under wine"
bash scripts/windows-tests.sh -j "$(nproc)"
step "All tests passed"
