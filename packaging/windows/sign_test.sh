#!/usr/bin/env bash
# The release's signing step on the build machine: sign.sh with a certificate made here signs a
# program and an installer package so that osslsigncode verifies them against that certificate;
# a wrong password, or a file that cannot be signed, fails and leaves the file untouched.
#
#   sign_test.sh SIGN_SH PROGRAM.exe PACKAGE.msi
set -euo pipefail
sign=$1 program=$2 package=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 \
  -subj "/CN=Brindleway signing test" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
printf 'right horse\n' >password
printf 'wrong horse\n' >wrong
openssl pkcs12 -export -inkey key.pem -in cert.pem -out cert.p12 -passout file:password

failed=0
check() {  # what, then the command that must succeed
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}
refuse() {  # what, then the command that must fail
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then echo "FAILED: $what"; failed=1; else echo "ok: $what"; fi
}

for file in "$program" "$package"; do
  name=$(basename "$file")
  cp "$file" "unsigned-$name"
  refuse "$name: unsigned, it does not verify" osslsigncode verify -CAfile cert.pem -in "unsigned-$name"

  cp "$file" "wrong-$name"
  refuse "$name: a wrong password signs nothing" bash "$sign" "wrong-$name" cert.p12 wrong
  check "$name: ...and leaves the file as it was" cmp -s "$file" "wrong-$name"

  cp "$file" "$name"
  check "$name: signed" bash "$sign" "$name" cert.p12 password
  check "$name: its signature verifies against the certificate" \
    osslsigncode verify -CAfile cert.pem -in "$name"
  refuse "$name: the signed file is not the unsigned one" cmp -s "$file" "$name"
  # A change after signing breaks the signature: a byte of the program, a value of the package's
  # database (msitools' msibuild; a byte of the compound file may be outside what is signed).
  cp "$name" "altered-$name"
  if [[ $name == *.msi ]]; then
    msibuild "altered-$name" -q "UPDATE Property SET Value='Altered' WHERE Property='ProductName'"
  else
    printf 'x' | dd of="altered-$name" bs=1 seek=1024 conv=notrunc status=none
  fi
  refuse "$name: altered after signing, it does not verify" \
    osslsigncode verify -CAfile cert.pem -in "altered-$name"
done
refuse "a file that is neither a program nor a package is not signed" \
  bash "$sign" password cert.p12 password
exit "$failed"
