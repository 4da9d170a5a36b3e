#!/bin/sh
# Regenerates the hicolor PNG renders of the application icon from snipcard.svg.
# Needs rsvg-convert (Debian package librsvg2-bin). Run from anywhere.
set -eu

here=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd)
svg="$here/snipcard.svg"

command -v rsvg-convert >/dev/null 2>&1 || {
    echo "render-png.sh: rsvg-convert not found (install librsvg2-bin)" >&2
    exit 1
}

for size in 16 32 48 64 128 256; do
    out="$here/hicolor/${size}x${size}/snipcard.png"
    mkdir -p "$(dirname -- "$out")"
    rsvg-convert --width "$size" --height "$size" --format png \
        --output "$out" "$svg"
    echo "wrote $out"
done
