#!/usr/bin/env bash
# Builds the two C libraries the Windows program links and Debian ships no mingw-w64 build of, from
# Debian's own source packages: Brotli's decoder (the embedded pages) and libsodium's signature
# check (the updater). apt fetches the sources (`apt-get source --download-only`) from this
# machine's own configured Debian sources, and each upstream tarball is checked against the
# SHA-256 pinned here before anything is unpacked. Both are built static with x86_64-w64-mingw32.
#
# The builds are kept per user, for every clone on the machine, in
# ${BW_WINDOWS_DEPS_CACHE:-~/.cache/brindleway/windows-deps}/<name>-<version>-<key>, where the key
# is a sum over the pinned sum, the build step below and the cross compiler's version: a change of
# any of them builds anew. build/windows-deps/<name>-<version> links to the build, which the Windows
# build finds there (BW_WINDOWS_DEPS). Runs at once (two clones, one cache) never share a scratch
# name: each works in folders of its own and moves a finished download or build into place with one
# rename, so a run sees either nothing or the whole of it.
#
#   scripts/windows-deps.sh            # progress on standard error, the folder on the last line
#
# Debian's patches to these two versions touch neither part: Brotli's only the Python tests and the
# pkg-config files, libsodium has none.
set -euo pipefail
cd "$(dirname "$0")/.."

cache="${BW_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brindleway/windows-deps}"
root="$PWD/build/windows-deps"
triple=x86_64-w64-mingw32
cc="${triple}-gcc-posix"
jobs=$(nproc)

# source-package upstream-version upstream-tarball sha256
brotli=(brotli 1.0.9 brotli_1.0.9.orig.tar.gz
  f9e8d81d0405ba66d181529af42a3354f838c939095ff99930da6aa9cdf6fe46)
sodium=(libsodium 1.0.18 libsodium_1.0.18.orig.tar.gz
  d59323c6b712a1519a5daf710b68f5e7fde57040845ffec53850911f10a5d4f4)

say() { echo "windows-deps: $*" >&2; }

# This run's scratch folders inside the cache, removed when it ends however it ends.
scratch=()
trap 'rm -rf "${scratch[@]}"' EXIT
# new_scratch <name>: a fresh folder $cache/<name>.<unique>, its path in $made.
new_scratch() {
  mkdir -p "$(dirname "$cache/$1")"
  made=$(mktemp -d "$cache/$1.XXXXXX")
  scratch+=("$made")
}

# apt with a private copy of this machine's sources, each `deb` entry doubled by a `deb-src` one,
# and private index folders (this run's own): the machine's own apt set-up is read, never changed,
# and no root is needed.
new_scratch apt
apt_dir=$made
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Dir::Cache::pkgcache="
  -o "Dir::Cache::srcpkgcache=")
# As root, apt would hand the downloads to its sandbox user, who cannot write into a home folder.
[ "$(id -u)" -ne 0 ] || apt_opts+=(-o APT::Sandbox::User=root)
prepare_apt() {
  # Once a run (fetch runs in a subshell, which a variable would not outlive).
  [ ! -f "$apt_dir/ready" ] || return 0
  local list="" parts="" file
  eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  # One-line entries: a deb-src line beside each deb line, with the same options and address.
  for file in "$list" "$parts"*.list; do
    [ -f "$file" ] || continue
    sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$file" >>"$apt_dir/sources.list"
  done
  touch "$apt_dir/sources.list"
  # deb822 entries: the same stanzas for source packages.
  for file in "$parts"*.sources; do
    [ -f "$file" ] || continue
    sed -E 's/^Types:.*/Types: deb-src/I' "$file" >"$apt_dir/sources.list.d/$(basename "$file")"
  done
  say "reading the source package lists of this machine's apt sources"
  apt-get "${apt_opts[@]}" -q update 2>&1 | sed -n 's/^\(E\|W\): /  apt: /p' >&2 || true
  touch "$apt_dir/ready"
}

# fetch <package> <version> <tarball> <sha256>: the checked tarball's path on standard output.
fetch() {
  local package=$1 version=$2 tarball=$3 sum=$4
  local file="$cache/downloads/$tarball"
  if [ -f "$file" ] && echo "$sum  $file" | sha256sum -c --status; then
    echo "$file"
    return
  fi
  prepare_apt
  # The Debian revisions of the pinned upstream version, newest first: a revision leaves the
  # tarball as is, and a source that cannot serve one (a security archive's newest, say) is
  # followed by the next.
  local revisions revision fetched=""
  revisions=$(apt-cache "${apt_opts[@]}" showsrc "$package" 2>/dev/null |
    sed -n 's/^Version: //p' | grep -E "^([0-9]+:)?${version//./\\.}-" | sort -ruV || true)
  if [ -z "$revisions" ]; then
    say "no source package $package $version in this machine's apt sources; nothing was built"
    exit 1
  fi
  # fetch runs in a subshell ($(fetch ...)), which has no EXIT trap of the script's own; $work is
  # not local, so that the subshell's own trap still sees it when it ends.
  new_scratch "downloads/.$package"
  work=$made
  trap 'rm -rf "$work"' EXIT
  for revision in $revisions; do
    say "fetching the source package $package $revision with apt-get source"
    find "$work" -mindepth 1 -delete
    if (cd "$work" && apt-get "${apt_opts[@]}" -q source --download-only "$package=$revision" \
      >apt.log 2>&1); then
      fetched=1
      break
    fi
    sed -n 's/^E: /  apt: /p' "$work/apt.log" | head -n3 >&2
  done
  if [ -z "$fetched" ]; then
    say "apt-get source could not fetch $package $version ($(echo $revisions)); nothing was built"
    exit 1
  fi
  local got
  got=$(sha256sum "$work/$tarball" 2>/dev/null | cut -d' ' -f1)
  if [ "$got" != "$sum" ]; then
    say "$tarball of $package $revision has SHA-256 ${got:-(missing)}, not the pinned $sum;" \
      "nothing was built"
    exit 1
  fi
  # One rename: another run reads the whole tarball or none (both runs' copies are the same).
  mv -f "$work/$tarball" "$file"
  echo "$file"
}

# build <package> <version> <tarball> <sha256> <step>: unless the cache holds this build already,
# the checked tarball unpacked into a fresh $src, then <step> run with an empty $stage, which it
# fills as the prefix $prefix; build/windows-deps/<package>-<version> then links to it.
build() {
  local name=$1 version=$2 sum=$4 step=$5
  local key
  key=$( { echo "$sum"; declare -f "$step"; "$cc" --version | head -n1; } | sha256sum | cut -c1-16)
  prefix="$cache/$name-$version-$key"
  if [ -f "$prefix/.done" ]; then
    say "$name $version: built already ($prefix)"
  else
    local tarball
    tarball=$(fetch "$@")
    new_scratch "src/$name-$version-$key"
    src=$made
    new_scratch ".$name-$version-$key"
    stage=$made
    tar -xzf "$tarball" -C "$src" --strip-components=1
    say "$name $version: building for Windows"
    "$step"
    touch "$stage/.done"
    # One rename puts the build in place. A run that finished first has put the same build there:
    # it is kept (another clone may be linking against it), this one's goes.
    if ! mv -T "$stage" "$prefix" 2>/dev/null; then
      if [ -f "$prefix/.done" ]; then
        say "$name $version: another run built it first ($prefix)"
      else
        # Left unfinished by an older script: moved aside whole, then replaced.
        local old
        new_scratch ".old-$name-$version-$key"
        old=$made
        mv -T "$prefix" "$old/build" && mv -T "$stage" "$prefix"
      fi
    fi
  fi
  [ -L "$root/$name-$version" ] || rm -rf "${root:?}/$name-$version"  # a build of an older script
  ln -sfn "$prefix" "$root/$name-$version"
}

# The decoder and the common tables it needs, and nothing of the encoder.
brotli_step() {
  mkdir -p "$stage/lib" "$stage/include" "$src/obj"
  local sources=("$src"/c/common/*.c "$src"/c/dec/*.c)
  printf '%s\n' "${sources[@]}" | xargs -P "$jobs" -I{} sh -c \
    '"$0" -O2 -I"$1/c/include" -c "$2" -o "$1/obj/$(basename "$2" .c).o"' "$cc" "$src" {}
  "${triple}-ar" rcs "$stage/lib/libbrotlidec.a" "$src"/obj/*.o
  cp -r "$src/c/include/brotli" "$stage/include/"
}

# Debian's tarball is the source tree without a generated configure script.
# --enable-minimal keeps the signatures and BLAKE2b (generichash), what a signature check uses.
sodium_step() {
  (cd "$src" &&
    { [ -x configure ] || { say "libsodium: autoreconf" && autoreconf -fi >"$src/autoreconf.log" 2>&1; }; } &&
    say "libsodium: configure" &&
    ./configure --host="$triple" CC="$cc" --prefix="$prefix" --enable-minimal --disable-shared \
      --enable-static --disable-dependency-tracking --disable-pie >"$src/configure.log" 2>&1 &&
    say "libsodium: make ($jobs jobs)" &&
    make -j"$jobs" install DESTDIR="$src/destdir" >"$src/make.log" 2>&1 &&
    cp -r "$src/destdir$prefix/." "$stage/") || {
    local logs="$cache/logs/libsodium.$$"
    mkdir -p "$logs"
    cp "$src"/*.log "$logs/" 2>/dev/null || true
    say "building libsodium failed; see the logs in $logs"
    exit 1
  }
}

mkdir -p "$cache/downloads" "$root"
build "${brotli[@]}" brotli_step
build "${sodium[@]}" sodium_step
echo "$root"
