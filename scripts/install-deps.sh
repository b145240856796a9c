#!/usr/bin/env bash
# Installs the Debian packages that building and testing Brindleway need, and the pages'
# npm packages. Quick when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

build_packages=(
  build-essential cmake ninja-build pkg-config
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libbrotli-dev libsodium-dev libasio-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libwebkit2gtk-4.1-dev libgtk-3-dev libdbusmenu-gtk3-dev libx11-dev libxext-dev libxi-dev

)
test_packages=(
  xvfb x11-utils x11-xserver-utils xdotool imagemagick openbox xcompmgr dbus-daemon trayer
  python3-gi tesseract-ocr tesseract-ocr-eng
  fonts-dejavu-core chromium openssl procps python3
  dpkg-dev desktop-file-utils appstream
  clang-14 libclang-rt-14-dev clang-tidy-14 clang-format-14
  wine gcc-mingw-w64-x86-64-win32
)
# The Windows cross build and its tests under wine (scripts/windows-tests.sh); autotools build
# libsodium's Debian sources for it (scripts/windows-deps.sh).
windows_packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev googletest wine wine64
  autoconf automake libtool msitools wixl
)

missing=()
for p in "${build_packages[@]}" "${test_packages[@]}" "${windows_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The machines come with Node.js (and its npm); Debian's npm package clashes with that build.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

if [ -f pages/package-lock.json ]; then
  if [ ! -d pages/node_modules ] || [ pages/package-lock.json -nt pages/node_modules/.package-lock.json ]; then
    (cd pages && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi

# Brotli's decoder and libsodium for the Windows build, from Debian's sources (kept once built).
bash scripts/windows-deps.sh >/dev/null
