#!/usr/bin/env bash
# Builds the Windows preset (mingw-w64) and runs its tests under wine, in a private wine prefix
# (build-windows/wine) and a throw-away X session for the window, tray and input tests.
#
#   scripts/windows-tests.sh [ctest arguments...]
#   scripts/windows-tests.sh --build-only   everything up to the tests (scripts/test.sh runs it
#                                           beside CTest, then this script again for the tests)
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
if [ "${1:-}" = --build-only ]; then
  build_only=1
  shift
fi

# What the Linux build, the X session and the cross build need; Brotli and libsodium for Windows
# from Debian's sources (built once per machine, scripts/windows-deps.sh); the Linux build's
# embed_pages tool, which the Windows build runs to embed the pages it builds.
bash scripts/install-deps.sh program session windows
bash scripts/windows-deps.sh >/dev/null
# The WebView2 SDK from NuGet. Without dotnet the Windows tests cannot be built: said in one line,
# and a failure under CI.
sdk=0
bash scripts/webview2-sdk.sh >/dev/null || sdk=$?
if [ "$sdk" = 2 ]; then
  [ "${CI:-}" = true ] && exit 1
  echo "windows-tests: skipped, the .NET SDK (dotnet) is missing: install it to build the Windows program" >&2
  exit 0
fi
[ "$sdk" = 0 ] || exit "$sdk"
[ -f build/build.ninja ] || cmake --preset default >/dev/null
cmake --build --preset default --target embed_pages
cmake --preset windows >/dev/null
cmake --build --preset windows
[ "$build_only" = 1 ] && exit 0

export WINEPREFIX="$PWD/build-windows/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
mkdir -p "$WINEPREFIX"

# Inside the X session: wine's server and its first-boot set-up are started first, with every
# standard stream redirected. Started from CTest instead, wine's helpers would inherit CTest's
# pipes and keep the run waiting for them.
inner=$(cat <<'INNER'
set -euo pipefail
wineserver -p30 </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1
set +e
ctest --preset windows "$@"
code=$?
wineserver -k </dev/null >/dev/null 2>&1
exit "$code"
INNER
)
# In private pid and network namespaces (tests/isolate.sh): the simulated League's fixed ports and
# its client are the tests' own, whatever else runs on the machine.
exec tests/isolate.sh tests/e2e/run-x.sh bash -c "$inner" windows-tests "$@"
