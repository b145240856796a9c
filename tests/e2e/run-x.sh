#!/usr/bin/env bash
# Runs a command in a throw-away X session: Xvfb on a free display, a window manager (openbox,
# or xfwm4 with --wm xfwm4) and xcompmgr as the compositor, all inside a private D-Bus session.
# Everything started here is stopped when the command ends; the command's exit code is returned.
# The command finds the window manager's name in BW_X_WM.
#
#   tests/e2e/run-x.sh [--size WxH] [--wm openbox|xfwm4] command [args...]
set -euo pipefail

size=1920x1080
wm=openbox
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift 2 ;;
    --wm) wm=$2; shift 2 ;;
    *) break ;;
  esac
done
case "$wm" in
  openbox|xfwm4) ;;
  *) echo "$0: unknown window manager $wm (openbox or xfwm4)" >&2; exit 2 ;;
esac
[ $# -gt 0 ] || { echo "usage: $0 [--size WxH] [--wm openbox|xfwm4] command [args...]" >&2; exit 2; }

if [ -z "${BW_X_SESSION_INNER:-}" ]; then
  # Start again inside a private session bus (no dbus-x11: nothing may outlive the run).
  exec env BW_X_SESSION_INNER=1 BW_X_SIZE="$size" BW_X_WM="$wm" dbus-run-session -- "$0" "$@"
fi

pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the descriptor it is given.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${BW_X_SIZE}x24" -nolisten tcp 3>"$display_file" 2>/dev/null &
pids+=($!)
for _ in $(seq 1 100); do
  [ -s "$display_file" ] && break
  sleep 0.05
done
display_number=$(head -n1 "$display_file")
rm -f "$display_file"
[ -n "$display_number" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display_number"
export GDK_BACKEND=x11

if [ "$BW_X_WM" = xfwm4 ]; then
  # Its own compositor off: xcompmgr composites under both window managers.
  xfwm4 --compositor=off --sm-client-disable >/dev/null 2>&1 &
else
  openbox --sm-disable >/dev/null 2>&1 &
fi
pids+=($!)
xcompmgr >/dev/null 2>&1 &
pids+=($!)
# Wait until the window manager has claimed the screen (it sets _NET_SUPPORTING_WM_CHECK on the root).
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.05
done

set +e
"$@"
code=$?
set -e
exit "$code"
