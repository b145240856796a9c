#!/usr/bin/env bash
# Runs every test: installs what is missing, finds or fetches the game data the tests serve
# (scripts/game-data.sh), checks the formatting, builds (pages and native, the tests included,
# through ccache), then CTest, which holds the native unit tests, the layering checks, the page
# tests and the end-to-end tests, while clang-tidy checks the native code (scripts/lint.sh) and the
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
# Every suite runs: the game data the simulated CDN serves is found, or fetched into the user's
# cache, before anything is built; without it the run stops here, saying what is missing.
step "The game data"
if ! BW_DDRAGON=$(bash scripts/game-data.sh --fetch); then
  echo "test.sh: the tests need the game data (above); nothing was run"
  exit 1
fi
export BW_DDRAGON
echo "game data: $BW_DDRAGON"
# The pages' habits: ESLint (hooks rules, no import circles) and Prettier; a finding fails the run.
step "Pages: ESLint and Prettier"
(cd pages && npm run --silent lint && npm run --silent format:check)
step "clang-format"
bash scripts/lint.sh format
step "Building (build/)"
# A build folder that scripts/start.sh made has the tests turned off.
cmake --preset default -DBW_TESTS=ON >/dev/null
cmake --build --preset default
step "CTest, with clang-tidy and the Windows build beside it (their output in build/tidy-step.log and build/windows-build.log)"
# CTest's end-to-end tests run one after the other (they share one lock) and spend most of their
# time waiting for windows and the simulated League; clang-tidy (only the files that changed since
# it last passed them) and the Windows build (its dependencies, the WebView2 SDK, the cross build)
# take the processor time they leave, at the lowest priority so that they slow them as little as
# they can.
nice -n 19 bash scripts/lint.sh tidy >build/tidy-step.log 2>&1 &
tidy=$!
nice -n 19 bash scripts/windows-tests.sh --build-only >build/windows-build.log 2>&1 &
windows_build=$!
trap 'kill "$tidy" "$windows_build" 2>/dev/null || true; rm -f "$times_file"' EXIT
ctest_code=0
ctest --preset default -j "$(nproc)" || ctest_code=$?
tidy_code=0
wait "$tidy" || tidy_code=$?
windows_code=0
wait "$windows_build" || windows_code=$?
trap 'rm -f "$times_file"' EXIT
cat build/tidy-step.log
if [ "$tidy_code" != 0 ]; then
  echo "test.sh: clang-tidy failed (exit $tidy_code)"
fi
if [ "$windows_code" != 0 ]; then
  tail -n 40 build/windows-build.log
  echo "test.sh: the Windows build failed (exit $windows_code); its whole output is in build/windows-build.log"
fi
[ "$ctest_code" = 0 ] && [ "$tidy_code" = 0 ] && [ "$windows_code" = 0 ] || exit 1
step "The Windows tests under wine"
bash scripts/windows-tests.sh -j "$(nproc)"
step "All tests passed"
