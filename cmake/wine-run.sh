#!/usr/bin/env bash
# Runs a Windows executable under wine: CMake's emulator for the cross build (test discovery and
# CTest). WINEPREFIX comes from the caller (scripts/windows-tests.sh gives a private one); wine's
# own chatter is kept off standard error unless WINEDEBUG asks for it.
set -euo pipefail
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
