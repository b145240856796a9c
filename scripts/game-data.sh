#!/usr/bin/env bash
# The game's static data that the tests and the simulated CDN serve (tools/fake_league): real
# copies of the four files the pages load from the static-data CDN, of the pinned game version.
# One lookup for every caller (test.sh, the simulated League, the pages' tests), in this order:
#
#   1. $BW_DDRAGON, if set (it must hold the files; nothing else is tried then);
#   2. shared/fixtures/ddragon in the nearest folder above the repository that has one;
#   3. the user's cache, ${BW_GAME_DATA_CACHE:-${XDG_CACHE_HOME:-~/.cache}/brindleway/ddragon},
#      which `--fetch` fills from the CDN.
#
#   scripts/game-data.sh           the folder (it holds 15.22.1/) on standard output; without one,
#                                  what is missing on standard error and exit 1
#   scripts/game-data.sh --fetch   the same, but with none found, first downloads the files into
#                                  the cache, each checked against its SHA-256 pinned below;
#                                  a file that does not match leaves the cache as it was (exit 1)
#
# The CDN is the one the program uses (BW_CDN_ORIGIN in CMakeLists.txt); BW_GAME_DATA_CDN names
# another origin serving the same paths.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

version=15.22.1
# file, the game version the CDN serves it under, SHA-256. The summoner spells are version 15.9.1's
# (unchanged since), as the shared copy has them.
files=(
  "champion.json $version c32df84b1a1beab271d47ef145a0d2eae6776ec29589f3f20eea0adff197dfde"
  "item.json $version 55f8a66a3600154c2bbaabdbb118ba39cdd5a286b557b02506afcbd08e87a399"
  "runesReforged.json $version 7e927110df7fd74d0a3a0bd40f5fd06aa07311a8d59e3fd493eca45f1425c7dd"
  "summoner.json 15.9.1 0da2edc525aa739e2059ba43853462e8fa1976f70cf4af70f5073fe1f0f37b97"
)
cdn="${BW_GAME_DATA_CDN:-https://ddragon.leagueoflegends.com}"
cache="${BW_GAME_DATA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brindleway/ddragon}"

say() { echo "game-data: $*" >&2; }

# holds <folder>: whether the folder has every file of the pinned version.
holds() {
  local entry name
  for entry in "${files[@]}"; do
    name=${entry%% *}
    [ -f "$1/$version/$name" ] || return 1
  done
}

# The shared copy beside the repository: the nearest folder above it (a worktree lies deeper than
# the clone it came from).
shared() {
  local folder=$repo parent
  while parent=$(dirname "$folder") && [ "$parent" != "$folder" ]; do
    if [ -d "$parent/shared/fixtures/ddragon" ]; then
      echo "$parent/shared/fixtures/ddragon"
      return 0
    fi
    folder=$parent
  done
  return 1
}

# Downloads the files into a scratch folder beside the cache, checks each, and moves the folder
# into place whole: a cut download or a wrong file never becomes the cache, and two runs at once
# each finish their own.
fetch() {
  local parent entry name served sum got
  parent=$(dirname "$cache")
  mkdir -p "$parent"
  # Not local: the trap that removes it runs when the script ends.
  scratch=$(mktemp -d "$parent/.ddragon.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch/$version"
  for entry in "${files[@]}"; do
    read -r name served sum <<<"$entry"
    say "downloading $cdn/cdn/$served/data/en_US/$name"
    if ! curl -fsSL --retry 2 --connect-timeout 20 --max-time 300 \
      -o "$scratch/$version/$name" "$cdn/cdn/$served/data/en_US/$name"; then
      say "could not download $name from $cdn; the cache is as it was"
      return 1
    fi
    got=$(sha256sum "$scratch/$version/$name" | cut -d' ' -f1)
    if [ "$got" != "$sum" ]; then
      say "$name from $cdn has SHA-256 $got, not the pinned $sum; the cache is as it was"
      return 1
    fi
  done
  # Another run may have finished first: its copy holds the same checked files.
  if ! mv -T "$scratch" "$cache" 2>/dev/null; then
    holds "$cache" || { say "could not move the files into $cache"; return 1; }
  fi
  trap - EXIT
  rm -rf "$scratch"
}

if [ -n "${BW_DDRAGON:-}" ]; then
  if holds "$BW_DDRAGON"; then
    echo "$BW_DDRAGON"
    exit 0
  fi
  say "BW_DDRAGON is $BW_DDRAGON, which lacks the $version files (${files[*]%% *})"
  exit 1
fi
if found=$(shared) && holds "$found"; then
  echo "$found"
  exit 0
fi
if holds "$cache"; then
  echo "$cache"
  exit 0
fi
if [ "${1:-}" = --fetch ]; then
  fetch || exit 1
  echo "$cache"
  exit 0
fi
say "no game data: neither BW_DDRAGON, nor shared/fixtures/ddragon above $repo, nor $cache;" \
  "run scripts/game-data.sh --fetch on a machine with internet"
exit 1
