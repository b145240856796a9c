#!/usr/bin/env bash
# Installs the Debian packages of the groups named, and the pages' npm packages; quick when
# everything is there already.
#
#   scripts/install-deps.sh program   building and running Brindleway (scripts/start.sh)
#   scripts/install-deps.sh session   a throw-away X session (tests/e2e/run-x.sh)
#   scripts/install-deps.sh tests     the test command's tools and libraries, the session included
#   scripts/install-deps.sh windows   the Windows cross build and wine (scripts/windows-tests.sh)
#   scripts/install-deps.sh           all of them
set -euo pipefail
cd "$(dirname "$0")/.."

# Building and running the program (ccache: the builds compile through it, into the user's own
# cache, see CMakeLists.txt; x11-utils: xdpyinfo, which start.sh asks for a display;
# fonts-noto-cjk: the glyphs of names in Chinese, Japanese and Korean, which the pages' font
# stacks fall back to and the Debian package recommends).
build_packages=(
  build-essential cmake ninja-build pkg-config ccache
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libbrotli-dev libsodium-dev libasio-dev libpng-dev
  libwebkit2gtk-4.1-dev libgtk-3-dev libdbusmenu-gtk3-dev libx11-dev libxext-dev libxi-dev
  x11-utils fonts-noto-cjk
)
# The throw-away X session of tests/e2e/run-x.sh.
session_packages=(
  xvfb x11-utils openbox xcompmgr dbus-daemon
)
# The tests, benchmarks and static checks.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  x11-xserver-utils xdotool imagemagick xfwm4 trayer
  python3-gi python3-websocket tesseract-ocr tesseract-ocr-eng
  fonts-dejavu-core chromium openssl procps python3
  dpkg-dev desktop-file-utils appstream
  clang-14 libclang-rt-14-dev clang-tidy-14 clang-format-14
  wine gcc-mingw-w64-x86-64-win32
)
# The Windows cross build and its tests under wine (scripts/windows-tests.sh); autotools build
# libsodium's Debian sources for it (scripts/windows-deps.sh); chromium runs the Windows
# program's real pages in its test over the Chromium stand-in runtime, and tesseract reads them;
# osslsigncode signs the program and its package when a certificate is given
# (packaging/windows/sign.sh).
windows_packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev googletest wine wine64
  autoconf automake libtool msitools wixl chromium imagemagick tesseract-ocr tesseract-ocr-eng
  osslsigncode
)

groups=("$@")
((${#groups[@]})) || groups=(program session tests windows)
wanted=()
for group in "${groups[@]}"; do
  case "$group" in
    program) wanted+=("${build_packages[@]}") ;;
    session) wanted+=("${session_packages[@]}") ;;
    tests) wanted+=("${session_packages[@]}" "${test_packages[@]}") ;;
    windows) wanted+=("${windows_packages[@]}") ;;
    *) echo "usage: $0 [program|session|tests|windows]..." >&2; exit 2 ;;
  esac
done

# One dpkg-query for all: the packages it does not list as installed are missing.
mapfile -t wanted < <(printf '%s\n' "${wanted[@]}" | sort -u)
mapfile -t installed < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${wanted[@]}" 2>/dev/null |
  awk '$2 == "ii" { print $1 }')
missing=()
for p in "${wanted[@]}"; do
  [[ " ${installed[*]} " == *" $p "* ]] || missing+=("$p")
done
# The machines come with Node.js (and its npm); Debian's npm package clashes with that build.
if [[ " ${groups[*]} " == *" program "* ]]; then
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
fi
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "==> Installing ${#missing[@]} Debian packages (${groups[*]}): ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  # Their dependencies come too: the count of everything apt will install is the progress's end.
  total=$(apt-get install -s --no-install-recommends "${missing[@]}" | grep -c '^Inst ' || true)
  echo "    $total packages with their dependencies"
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends \
    -o Dpkg::Use-Pty=0 "${missing[@]}" |
    awk -v total="$total" '
      /^Get:/ { printf "    [%d/%d] downloaded %s\n", ++got, total, $5; fflush() }
      /^Setting up / { printf "    [%d/%d] set up %s\n", ++done, total, $3; fflush() }'
fi

if [[ " ${groups[*]} " == *" program "* ]] && [ -f pages/package-lock.json ]; then
  if [ ! -d pages/node_modules ] || [ pages/package-lock.json -nt pages/node_modules/.package-lock.json ]; then
    echo "==> Installing the pages' npm packages (npm ci)"
    # The lockfile pins every package with its checksum, so a copy in npm's cache is taken as it
    # is: without a network, asking the registry first costs minutes of retries.
    (cd pages && npm ci --prefer-offline --no-audit --no-fund --loglevel=error)
  fi
fi
