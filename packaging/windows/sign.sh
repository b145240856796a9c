#!/usr/bin/env bash
# Signs a Windows program or installer package in place with Authenticode, through Debian's
# osslsigncode: SHA-256, the product's name, and a time stamp when a server is given.
#
#   packaging/windows/sign.sh FILE CERTIFICATE.p12 PASSWORD_FILE [TIMESTAMP_URL]
#
# CERTIFICATE.p12 holds the code-signing certificate with its private key and chain (PKCS#12);
# PASSWORD_FILE holds its password on its first line (an empty file for none). The signed file
# replaces FILE only once osslsigncode has succeeded; a failure leaves FILE as it was and fails.
set -euo pipefail
if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: $0 FILE CERTIFICATE.p12 PASSWORD_FILE [TIMESTAMP_URL]" >&2
  exit 2
fi
file=$1 certificate=$2 password=$3 timestamp=${4:-}
command -v osslsigncode >/dev/null || {
  echo "sign.sh: osslsigncode is missing (Debian's osslsigncode): run scripts/install-deps.sh" >&2
  exit 1
}
[ -f "$certificate" ] || { echo "sign.sh: no certificate at $certificate" >&2; exit 1; }
[ -f "$password" ] || { echo "sign.sh: no password file at $password" >&2; exit 1; }
signed="$file.signing"
rm -f "$signed"
args=(sign -pkcs12 "$certificate" -readpass "$password" -h sha256 -n Brindleway
      -in "$file" -out "$signed")
[ -n "$timestamp" ] && args+=(-ts "$timestamp")
if ! osslsigncode "${args[@]}" >/dev/null; then
  rm -f "$signed"
  echo "sign.sh: signing $file failed" >&2
  exit 1
fi
mv -f "$signed" "$file"
