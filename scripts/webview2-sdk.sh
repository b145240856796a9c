#!/usr/bin/env bash
# Brings Microsoft's WebView2 SDK (the NuGet package Microsoft.Web.WebView2) for the Windows build:
# `dotnet restore` of packaging/windows/webview2-sdk/webview2-sdk.csproj at the version pinned here,
# the package checked against the SHA-256 pinned here, then its headers and the x64 loader copied
# into build/windows-deps/webview2/ (include/, x64/WebView2Loader.dll), which the Windows build
# reads and the installer packs. A second run with the same version reuses what is there; another
# clone restores the package from the per-user cache (below).
#
#   scripts/webview2-sdk.sh            # prints the folder on its last line
#
# The version: the newest that the NuGet registry serves here. Everything the program uses is in
# it (custom scheme registrations came with 1.0.1587.40, the rest is older), and its loader is the
# one Microsoft keeps current for finding an installed runtime. The package ships no
# WebView2Guid.lib any more; the build declares the interface ids from the header's own values.
set -euo pipefail
cd "$(dirname "$0")/.."

version=1.0.4314.35
sum=90778deb1b77e36292828b4b5833c9255c27533f40e0ddd55891ae718944edc4
root="$PWD/build/windows-deps"
out="$root/webview2"
stamp="$out/.version"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && [ -f "$out/x64/WebView2Loader.dll" ]; then
  echo "$out"
  exit 0
fi

if ! command -v dotnet >/dev/null 2>&1; then
  echo "webview2-sdk: dotnet is missing: install the .NET SDK (8.0 or later, \`dotnet\` on PATH)" \
    "to restore the WebView2 SDK package" >&2
  exit 2
fi

# The restored package is kept per user, beside the Windows dependencies' builds
# (scripts/windows-deps.sh), so that a later clone on the machine restores it from there, without
# the network; it is checked against the pinned sum below each time.
packages="${BW_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brindleway/windows-deps}/nuget"
mkdir -p "$root"
rm -rf "$root/webview2-restore"
DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1 \
  dotnet restore packaging/windows/webview2-sdk/webview2-sdk.csproj --nologo \
  -p:WebView2Version="$version" --packages "$packages" \
  -p:BaseIntermediateOutputPath="$root/webview2-restore/" >"$root/webview2-restore.log" 2>&1 || {
  echo "webview2-sdk: dotnet restore of Microsoft.Web.WebView2 $version failed; see" \
    "$root/webview2-restore.log" >&2
  exit 1
}

pkg="$packages/microsoft.web.webview2/$version"
nupkg="$pkg/microsoft.web.webview2.$version.nupkg"
got=$(sha256sum "$nupkg" | cut -d' ' -f1)
if [ "$got" != "$sum" ]; then
  rm -rf "$pkg"
  echo "webview2-sdk: Microsoft.Web.WebView2 $version has SHA-256 $got, not the pinned $sum;" \
    "nothing was copied" >&2
  exit 1
fi

# The files are taken from the checked package itself, not from the folder restore unpacked.
rm -rf "$out" "$root/webview2-unpack"
mkdir -p "$out/include" "$out/x64" "$root/webview2-unpack"
python3 - "$nupkg" "$root/webview2-unpack" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for name in ("build/native/include/WebView2.h", "build/native/include/WebView2EnvironmentOptions.h",
                 "build/native/x64/WebView2Loader.dll", "LICENSE.txt", "NOTICE.txt"):
        z.extract(name, sys.argv[2])
PY
cp "$root/webview2-unpack/build/native/include/"*.h "$out/include/"
cp "$root/webview2-unpack/build/native/x64/WebView2Loader.dll" "$out/x64/"
cp "$root/webview2-unpack/LICENSE.txt" "$root/webview2-unpack/NOTICE.txt" "$out/"
rm -rf "$root/webview2-unpack" "$root/webview2-restore"
echo "$version" >"$stamp"
echo "$out"
