#!/usr/bin/env bash
# Runs a Windows test executable under wine beside a local HTTPS server on 127.0.0.1, as the League
# client and the game serve theirs: `openssl s_server` with a self-signed certificate made for the
# run, serving the replies held in the files of a private folder (/hello.txt with a length,
# /chunked.txt in chunks). The test finds it through BW_TLS_ORIGIN, the folder it serves through
# BW_TLS_DIR (where a test writes replies of its own) and the certificate, made for the name
# localhost (wine's TLS checks a name, never an address), through BW_TLS_CERT. CMake's emulator for the TLS tests (src/net/CMakeLists.txt,
# packaging/windows/CMakeLists.txt).
#
#   tls_server_for_wine.sh <test.exe> [arguments...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=localhost" \
  -addext "subjectAltName=DNS:localhost" -keyout "$dir/key.pem" -out "$dir/cert.pem" \
  >/dev/null 2>&1
# -HTTP: each file holds a whole reply, head and body.
printf 'HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 16\r\nConnection: close\r\n\r\nserved over TLS\n' \
  >"$dir/hello.txt"
printf 'HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n7\r\nserved \r\n9\r\nover TLS\n\r\n0\r\n\r\n' \
  >"$dir/chunked.txt"
# Port 0: the system picks a free one, which s_server prints on its ACCEPT line.
(cd "$dir" && exec openssl s_server -accept 127.0.0.1:0 -cert cert.pem -key key.pem -HTTP \
  </dev/null >"$dir/server.log" 2>&1) &
server=$!
port=
for _ in $(seq 1 200); do
  port=$(sed -n 's/^ACCEPT .*:\([0-9][0-9]*\)$/\1/p' "$dir/server.log" | head -n1)
  [ -n "$port" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$port" ]; then
  echo "the TLS server did not start:" >&2
  cat "$dir/server.log" >&2
  exit 1
fi
export BW_TLS_ORIGIN="https://127.0.0.1:$port" BW_TLS_DIR="$dir" BW_TLS_CERT="$dir/cert.pem"
set +e
"$here/../../cmake/wine-run.sh" "$@"
code=$?
set -e
cleanup
server=
exit "$code"
