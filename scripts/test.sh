#!/usr/bin/env bash
# Runs every test: installs what is missing, builds (pages and native), then runs CTest, which
# holds the native unit tests, the page tests and the end-to-end tests.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# The pages' habits: ESLint (hooks rules, no import circles) and Prettier; a finding fails the run.
(cd pages && npm run --silent lint && npm run --silent format:check)
cmake --preset default >/dev/null
cmake --build --preset default
ctest --preset default -j "$(nproc)"
