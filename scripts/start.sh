#!/usr/bin/env bash
# Builds Brindleway and starts it: installs what building and running it needs (the test tools are
# the test command's), builds the program and its pages only, then starts it. Arguments go to the
# program.
set -euo pipefail
cd "$(dirname "$0")/.."

started=$SECONDS
step() { printf '==> [%dm%02ds] %s\n' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)) "$*"; }

# A display first: without one the program could not open its windows, and nothing is built.
has_display() {
  [ -n "${DISPLAY:-}" ] || return 1
  if command -v xdpyinfo >/dev/null; then
    xdpyinfo >/dev/null 2>&1
  elif [[ "$DISPLAY" =~ ^(unix)?:([0-9]+) ]]; then
    [ -S "/tmp/.X11-unix/X${BASH_REMATCH[2]}" ]
  fi
}
if ! has_display; then
  cat >&2 <<EOF
start.sh: no X display to open Brindleway's windows on (DISPLAY is ${DISPLAY:-unset}).
Run it from a desktop session, or in a throw-away X session (Xvfb):
  scripts/install-deps.sh session    # once: Xvfb, openbox and xcompmgr
  tests/e2e/run-x.sh scripts/start.sh
EOF
  exit 1
fi

step "Checking the Debian and npm packages"
bash scripts/install-deps.sh program
step "Configuring the build (build/)"
# A fresh build folder leaves the tests out, so that no test library is needed; a folder the test
# command configured keeps them.
tests=()
[ -f build/CMakeCache.txt ] || tests=(-DBW_TESTS=OFF)
cmake --preset default "${tests[@]}" >/dev/null
step "Building Brindleway and its pages"
cmake --build --preset default --target brindleway
step "Starting build/brindleway"
exec build/brindleway "$@"
