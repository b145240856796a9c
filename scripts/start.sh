#!/usr/bin/env bash
# Builds Brindleway, installing what is missing, and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
exec build/brindleway "$@"
