#!/usr/bin/env bash
# Renders every picture of resources/art, enlarged, into one contact sheet
# (docs/art.png) for reviewing the art by eye. Needs ImageMagick.
#   resources/art/sheet.sh [out.png]
set -euo pipefail
art=$(cd "$(dirname "$0")" && pwd)
out=${1:-$art/../../docs/art.png}
im=/usr/bin/convert
[ -x "$im" ] || im=convert
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

icons=(app exe file bmp txt zip cogs lnk htm med ico redlight greenlight hatch kiln setup)
tiles=()
for name in "${icons[@]}"; do
  "$im" "$art/$name.ico[0]" -background '#e4e4e0' -flatten -scale 400% "$tmp/a.png"
  "$im" "$art/$name.ico[1]" -background '#e4e4e0' -flatten -scale 200% "$tmp/b.png"
  "$im" "$tmp/a.png" "$tmp/b.png" -background white -splice 8x0 +append -gravity south \
       -background white -extent 144x84 -gravity north -splice 0x16 -pointsize 12 \
       -annotate +0+0 "$name" "$tmp/$name.png"
  tiles+=("$tmp/$name.png")
done
"$im" "${tiles[@]:0:8}" +append "$tmp/row1.png"
"$im" "${tiles[@]:8:8}" +append "$tmp/row2.png"
"$im" "$art/app.ico[2]" -background '#e4e4e0' -flatten -scale 200% "$tmp/app48.png"
"$im" "$art/drag.cur" -background '#e4e4e0' -flatten -scale 300% "$tmp/cur.png"
"$im" "$tmp/app48.png" "$tmp/cur.png" -background white -splice 16x0 +append "$tmp/row3.png"
"$im" "$art/toolbar.bmp" -scale 400% "$tmp/toolbar.png"
"$im" "$art/install.bmp" -scale 200% "$tmp/install.png"
"$im" "$art/setup.bmp" -scale 25% "$tmp/setup.png"
"$im" "$tmp/install.png" "$tmp/setup.png" -background white -splice 16x0 +append "$tmp/row5.png"
"$im" "$tmp/row1.png" "$tmp/row2.png" "$tmp/row3.png" "$tmp/toolbar.png" "$tmp/row5.png" \
     -background white -splice 0x12 -append -bordercolor white -border 12 "$out"
echo "wrote $out"
