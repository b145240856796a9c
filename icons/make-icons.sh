#!/usr/bin/env bash
# Draws the application icon (a gold arch bridge on a dark rounded square) with ImageMagick and
# writes the bundle icons: three PNGs and icon.ico with six PNG-compressed images (16 to 256).
set -euo pipefail
cd "$(dirname "$0")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

gold='#e3a948'
convert -size 1024x1024 xc:none \
  -fill '#232733' -draw 'roundrectangle 40,40 983,983 210,210' \
  -fill none -stroke '#2f3442' -strokewidth 16 -draw 'roundrectangle 48,48 975,975 202,202' \
  -stroke "$gold" \
  -strokewidth 68 -draw "stroke-linecap round path 'M 232,640 A 280,330 0 0 1 792,640'" \
  -strokewidth 60 -draw 'stroke-linecap round line 160,640 864,640' \
  -strokewidth 30 -draw 'line 372,640 372,390' -draw 'line 652,640 652,390' \
  -draw 'line 512,640 512,340' \
  -stroke '#9a7638' -strokewidth 30 -draw 'stroke-linecap round line 284,760 740,760' \
  -stroke '#6b5630' -draw 'stroke-linecap round line 384,840 640,840' \
  "$work/master.png"

png() {  # png <size> <output>
  convert "$work/master.png" -filter Lanczos -resize "$1x$1" -strip \
    -define png:compression-level=9 "PNG32:$2"
}
png 32 32x32.png
png 128 128x128.png
png 256 128x128@2x.png
for s in 16 24 32 48 64 256; do png "$s" "$work/$s.png"; done

# An .ico is a directory of images; each entry here holds a whole PNG file.
python3 - "$work" <<'PY'
import struct, sys
sizes = [16, 24, 32, 48, 64, 256]
blobs = [open(f"{sys.argv[1]}/{s}.png", "rb").read() for s in sizes]
out = struct.pack("<HHH", 0, 1, len(sizes))
offset = 6 + 16 * len(sizes)
for s, blob in zip(sizes, blobs):
    out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(blob), offset)
    offset += len(blob)
open("icon.ico", "wb").write(out + b"".join(blobs))
PY
