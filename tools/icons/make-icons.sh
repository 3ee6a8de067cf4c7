#!/bin/sh
# Draws the Kelvara app icon (gold crescent over an open book on deep green)
# and writes every size the app and the launcher ship. Run by hand after a
# change to the drawing; the PNG files it writes are committed.
#   tools/icons/make-icons.sh            (from the repository root)
# Needs ImageMagick 6 (Debian package imagemagick); CONVERT overrides the tool.
set -eu

CONVERT=${CONVERT:-/usr/bin/convert}
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

green='#0e5548'
gold='#d9b45a'
page='#f6efdc'

# Everything is drawn on a 1024 px master and scaled down, which gives the
# small sizes their anti-aliasing.

# The motif on a transparent layer: crescent (a gold disc with a second disc
# cut out of it) above an open book (two curved pages meeting at the spine).
"$CONVERT" -size 1024x1024 xc:none -fill "$gold" -draw 'circle 500,360 500,150' \
    \( -size 1024x1024 xc:none -fill black -draw 'circle 585,305 585,118' \) \
    -compose DstOut -composite "$work/crescent.png"
"$CONVERT" -size 1024x1024 xc:none \
    -fill "$page" -stroke "$gold" -strokewidth 22 -draw \
    "path 'M 500,640 Q 390,585 215,605 L 215,850 Q 390,835 500,895 Z'" \
    -draw "path 'M 524,640 Q 634,585 809,605 L 809,850 Q 634,835 524,895 Z'" \
    -stroke none -fill "$gold" -draw 'roundrectangle 501,630 523,905 8,8' \
    "$work/book.png"
"$CONVERT" "$work/crescent.png" "$work/book.png" -compose Over -composite "$work/motif.png"

# App icon: rounded square with a small margin, motif at full size.
"$CONVERT" -size 1024x1024 xc:none -fill "$green" \
    -draw 'roundrectangle 24,24 999,999 200,200' "$work/motif.png" \
    -compose Over -composite "$work/icon.png"

# Maskable icon: full-bleed square; the motif shrunk so that it stays inside
# the central safe circle (radius 40 % of the width) that every mask keeps.
"$CONVERT" "$work/motif.png" -resize 72% -background none -gravity center -extent 1024x1024 \
    "$work/motif-small.png"
"$CONVERT" -size 1024x1024 "xc:$green" "$work/motif-small.png" -compose Over -composite \
    "$work/maskable.png"

# Fixed PNG output: 32-bit RGBA, no metadata or time stamps, so that a rerun
# writes the same bytes.
write_png() { # source size destination
    "$CONVERT" "$1" -filter Lanczos -resize "$2x$2" -strip \
        -define png:exclude-chunks=date,time "PNG32:$3"
}

write_png "$work/icon.png" 192 "$root/app/static/icon-192.png"
write_png "$work/icon.png" 512 "$root/app/static/icon-512.png"
write_png "$work/maskable.png" 512 "$root/app/static/icon-maskable-512.png"
for size in 16 32 48 64 128 256; do
    write_png "$work/icon.png" "$size" "$root/launcher/icons/icon-$size.png"
done
