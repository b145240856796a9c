#!/usr/bin/env bash
# Runs a command with a process list and a loopback network of its own: private pid, mount and
# network namespaces (the loopback up, /proc showing only the command's processes). A test run
# there never finds a LeagueClientUx.exe, a lockfile's port or a live game on 127.0.0.1:2999 that
# another run on this machine started, and no other run can take or answer its ports. Whatever
# the command leaves running ends with it.
#
#   tests/isolate.sh command [args...]
#
# As root the namespaces are made directly. Another user makes them inside a user namespace in
# which it is root (so it may bring the loopback up), and runs the command inside one more user
# namespace that maps it back to its own user and group, so files and processes keep their owner.
# Where neither is allowed (a container without the rights, user namespaces switched off), the
# command runs as it is, after a warning on stderr: then it sees the machine's processes and ports.
# BW_ISOLATED is 1 for a command that runs inside the namespaces, 0 for one that runs without.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }

if [ "${BW_ISOLATE_INNER:-}" = 1 ]; then
  unset BW_ISOLATE_INNER
  # The loopback of a new network namespace is down: 127.0.0.1 takes no listener until it is up.
  if command -v ip >/dev/null; then
    ip link set lo up
  else
    python3 - <<'PY'
import fcntl, socket, struct
SIOCGIFFLAGS, SIOCSIFFLAGS, IFF_UP = 0x8913, 0x8914, 0x1
with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
    flags = struct.unpack("16sH14x", fcntl.ioctl(s, SIOCGIFFLAGS, struct.pack("16sH14x", b"lo", 0)))[1]
    fcntl.ioctl(s, SIOCSIFFLAGS, struct.pack("16sH14x", b"lo", flags | IFF_UP))
PY
  fi
  export BW_ISOLATED=1
  back=()
  if [ "$BW_ISOLATE_UID" != 0 ]; then
    back=(unshare "--map-user=$BW_ISOLATE_UID" "--map-group=$BW_ISOLATE_GID" --)
  fi
  unset BW_ISOLATE_UID BW_ISOLATE_GID
  # Not exec'd: this shell is the namespace's first process, which must reap the processes whose
  # parents ended before them, as init does.
  set +e
  "${back[@]}" "$@"
  exit $?
fi

uid=$(id -u)
if [ "$uid" = 0 ]; then
  tries=("" "--map-root-user")
else
  tries=("--map-root-user")
fi
reason=""
for user in "${tries[@]}"; do
  flags=(${user:+"$user"} --net --pid --fork --mount-proc --kill-child)
  # The same namespaces once for nothing, so that a refusal shows before the command runs.
  if reason=$(unshare "${flags[@]}" true 2>&1); then
    exec env BW_ISOLATE_INNER=1 BW_ISOLATE_UID="$uid" BW_ISOLATE_GID="$(id -g)" \
      unshare "${flags[@]}" -- "$0" "$@"
  fi
done
echo "isolate.sh: cannot make private pid and network namespaces here (${reason%%$'\n'*});" \
  "running the command with this machine's processes and ports, where a simulated League or" \
  "another test run may answer it" >&2
export BW_ISOLATED=0
exec "$@"
