#!/usr/bin/env bash
# Runs every test: installs what is missing, checks the formatting, builds (pages and native), runs
# clang-tidy over the native code (scripts/lint.sh), then CTest, which holds the native unit tests, the layering
# checks, the page tests and the end-to-end tests; then builds the Windows program with mingw-w64
# (Brotli and libsodium built from Debian's sources by install-deps.sh) and runs its tests under
# wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# The pages' habits: ESLint (hooks rules, no import circles) and Prettier; a finding fails the run.
(cd pages && npm run --silent lint && npm run --silent format:check)
bash scripts/lint.sh format
cmake --preset default >/dev/null
cmake --build --preset default
bash scripts/lint.sh tidy
ctest --preset default -j "$(nproc)"
bash scripts/windows-tests.sh -j "$(nproc)"
