#!/usr/bin/env bash
# Runs every test: installs what is missing, builds (pages and native), then runs CTest, which
# holds the native unit tests, the page tests and the end-to-end tests; then builds the Windows
# platform layer with mingw-w64 and runs its tests under wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
ctest --preset default -j "$(nproc)"
bash scripts/windows-tests.sh -j "$(nproc)"
