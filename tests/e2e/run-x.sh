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
# What the session's parts write, shown when one of them ends or does not come.
parts_output=$(mktemp -d)
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$parts_output"
}
trap cleanup EXIT

# Waits until a command succeeds, as long as the process it waits for runs: the session's parts
# take seconds on a loaded machine, so the limit is a minute; a part that ends or does not come
# stops the session, saying which.
ready_within() {
  local what=$1 pid=$2 deadline=$((SECONDS + 60))
  shift 2
  until "$@" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || { echo "$0: $what ended before it was ready" >&2; said; exit 1; }
    [ "$SECONDS" -lt "$deadline" ] || {
      echo "$0: $what was not ready within 60 s" >&2
      said
      exit 1
    }
    sleep 0.05
  done
}
said() {
  local part
  for part in "$parts_output"/*; do
    [ -s "$part" ] || continue
    echo "$0: ${part##*/} wrote:" >&2
    tail -n 20 "$part" >&2
  done
}

# Xvfb picks a free display itself and writes its number to the descriptor it is given, once
# it listens; it is ready once it answers a client. It never resets (by default it does when its
# last client leaves, as the check's does), so no later part connects during a reset.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${BW_X_SIZE}x24" -nolisten tcp -noreset 3>"$display_file" \
  2>"$parts_output/Xvfb" &
pids+=($!)
ready_within Xvfb "$!" test -s "$display_file"
display_number=$(head -n1 "$display_file")
rm -f "$display_file"
export DISPLAY=":$display_number"
answers() { xprop -root >/dev/null; }
ready_within Xvfb "${pids[-1]}" answers
export GDK_BACKEND=x11

if [ "$BW_X_WM" = xfwm4 ]; then
  # Its own compositor off: xcompmgr composites under both window managers.
  xfwm4 --compositor=off --sm-client-disable >"$parts_output/xfwm4" 2>&1 &
else
  openbox --sm-disable >"$parts_output/openbox" 2>&1 &
fi
pids+=($!)
# The window manager has claimed the screen once it sets _NET_SUPPORTING_WM_CHECK on the root.
wm_claimed() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }
ready_within "the window manager ($BW_X_WM)" "$!" wm_claimed
xcompmgr >"$parts_output/xcompmgr" 2>&1 &
pids+=($!)
# The compositor names the window that holds its selection "xcompmgr"; a program that starts
# before would find the screen without one and draw its overlays opaque.
compositing() { xwininfo -root -tree | grep -q '"xcompmgr"'; }
ready_within xcompmgr "$!" compositing

set +e
"$@"
code=$?
set -e
exit "$code"
