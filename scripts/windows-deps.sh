#!/usr/bin/env bash
# Builds the two C libraries the Windows program links and Debian ships no mingw-w64 build of, from
# Debian's own source tarballs: Brotli's decoder (the embedded pages) and libsodium's signature
# check (the updater). Each tarball is checked against the SHA-256 pinned here before anything is
# unpacked; both are built static with x86_64-w64-mingw32 into build/windows-deps/<name>-<version>,
# which the Windows build finds (BW_WINDOWS_DEPS) and a second run reuses.
#
#   scripts/windows-deps.sh            # prints the prefix folder on its last line
#
# Debian's patches to these two versions touch neither part: Brotli's only the Python tests and the
# pkg-config files, libsodium has none.
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian's mirror, over https where it answers, else over http as apt reaches it: either way the
# tarball is checked against its pinned sum before use.
mirrors=("${BW_DEBIAN_MIRROR:-https://deb.debian.org/debian}")
[ -n "${BW_DEBIAN_MIRROR:-}" ] || mirrors+=(http://deb.debian.org/debian)
root="$PWD/build/windows-deps"
triple=x86_64-w64-mingw32
cc="${triple}-gcc-posix"
jobs="${BW_DEPS_JOBS:-$(nproc)}"

# name version pool-path sha256
brotli=(brotli 1.0.9 pool/main/b/brotli/brotli_1.0.9.orig.tar.gz
  f9e8d81d0405ba66d181529af42a3354f838c939095ff99930da6aa9cdf6fe46)
sodium=(libsodium 1.0.18 pool/main/libs/libsodium/libsodium_1.0.18.orig.tar.gz
  d59323c6b712a1519a5daf710b68f5e7fde57040845ffec53850911f10a5d4f4)

mkdir -p "$root/downloads"

# fetch <name> <version> <pool path> <sha256>: the checked tarball's path on standard output.
fetch() {
  local name=$1 version=$2 path=$3 sum=$4
  local file="$root/downloads/${path##*/}"
  if [ ! -f "$file" ] || ! echo "$sum  $file" | sha256sum -c --status; then
    rm -f "$file" "$file.part"
    local mirror fetched=""
    for mirror in "${mirrors[@]}"; do
      echo "Downloading $name $version from $mirror/$path" >&2
      if curl -fsSL --retry 3 --connect-timeout 20 --max-time 300 -o "$file.part" "$mirror/$path"; then
        fetched=1
        break
      fi
    done
    if [ -z "$fetched" ]; then
      echo "windows-deps: cannot download $path from ${mirrors[*]}" >&2
      exit 1
    fi
    local got
    got=$(sha256sum "$file.part" | cut -d' ' -f1)
    if [ "$got" != "$sum" ]; then
      rm -f "$file.part"
      echo "windows-deps: $name $version from $mirror/$path has SHA-256 $got, not the pinned $sum;" \
        "nothing was built" >&2
      exit 1
    fi
    mv "$file.part" "$file"
  fi
  echo "$file"
}

# build <name> <version> <pool path> <sha256> <step>: unless <name>-<version> is built already,
# the checked tarball unpacked into a fresh $src, then <step> run with an empty $prefix.
build() {
  local name=$1 version=$2 step=$5
  prefix="$root/$name-$version"
  [ -f "$prefix/.done" ] && return
  local tarball
  tarball=$(fetch "$1" "$2" "$3" "$4")
  src="$root/src/$name-$version"
  rm -rf "$src" "$prefix"
  mkdir -p "$src" "$prefix"
  tar -xzf "$tarball" -C "$src" --strip-components=1
  "$step"
  touch "$prefix/.done"
}

# The decoder and the common tables it needs, and nothing of the encoder.
brotli_step() {
  mkdir -p "$prefix/lib" "$prefix/include" "$src/obj"
  local sources=("$src"/c/common/*.c "$src"/c/dec/*.c)
  printf '%s\n' "${sources[@]}" | xargs -P "$jobs" -I{} sh -c \
    '"$0" -O2 -I"$1/c/include" -c "$2" -o "$1/obj/$(basename "$2" .c).o"' "$cc" "$src" {}
  "${triple}-ar" rcs "$prefix/lib/libbrotlidec.a" "$src"/obj/*.o
  cp -r "$src/c/include/brotli" "$prefix/include/"
}

# Debian's tarball is the source tree without a generated configure script.
# --enable-minimal keeps the signatures and BLAKE2b (generichash), what a signature check uses.
sodium_step() {
  (cd "$src" &&
    { [ -x configure ] || autoreconf -fi >"$src/autoreconf.log" 2>&1; } &&
    ./configure --host="$triple" CC="$cc" --prefix="$prefix" --enable-minimal --disable-shared \
      --enable-static --disable-dependency-tracking --disable-pie >"$src/configure.log" 2>&1 &&
    make -j"$jobs" install >"$src/make.log" 2>&1) || {
    echo "windows-deps: building libsodium failed; see the logs in $src" >&2
    exit 1
  }
}

build "${brotli[@]}" brotli_step
build "${sodium[@]}" sodium_step
rm -rf "$root/src"
echo "$root"
