#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Shoots the tree with yelkora-snapshot from all eight sides (every 45 degrees of the turn)
# over three desktops (blue, white, near-black) at 540 and 1080 pixels, and lays each size
# out as one contact sheet: docs/contact-sheet-540.png and docs/contact-sheet-1080.png, one
# row per desktop, one column per angle. Also renews docs/yelkora.png, the README's picture.
#   tools/contact-sheet.sh [BUILD_FOLDER]    (default: build; needs an X display)
# To stay small enough for git the sheets keep 256 colours, and the 1080-pixel shots are
# scaled to 540 pixels in their sheet (their finer detail still shows in the downscale).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=$(cd "${1:-build}" && pwd)
snapshot="$build/yelkora-snapshot"
docs="$top/docs"
time=${YELKORA_SHEET_TIME:-2} # seconds into the lanterns' animation
desktops=('#3a6ea5' '#ffffff' '#101010')
desktop_names=(blue white near-black)
angles=(0 45 90 135 180 225 270 315)

[[ -x $snapshot ]] || { echo "no $snapshot: build first (make build)" >&2; exit 1; }
if ! xdpyinfo >/dev/null 2>&1; then
    exec "$here/with-display.sh" -- "$0" "$build"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$docs"

for size in 540 1080; do
    tiles=()
    for d in "${!desktops[@]}"; do
        for angle in "${angles[@]}"; do
            shot="$work/$size-$d-$angle.png"
            "$snapshot" --size "$size" --time "$time" --angle "$angle" \
                --background "${desktops[d]}" --out "$shot" 2>/dev/null
            tiles+=(-label "${desktop_names[d]}, Rotate $angle" "$shot")
        done
    done
    sheet="$docs/contact-sheet-$size.png"
    montage "${tiles[@]}" -tile 8x3 -geometry 540x540+4+4 -background '#808080' \
        -font DejaVu-Sans -pointsize 16 "$work/sheet.png"
    convert "$work/sheet.png" -strip -dither FloydSteinberg -colors 256 "PNG8:$sheet"
    echo "$sheet: $(du -k "$sheet" | cut -f1) kB"
done

# The README's picture: the tree as a first run shows it, over the blue desktop.
"$snapshot" --size 540 --time "$time" --angle 250 --background '#3a6ea5' \
    --out "$work/yelkora.png" 2>/dev/null
convert "$work/yelkora.png" -strip "$docs/yelkora.png"
echo "$docs/yelkora.png: $(du -k "$docs/yelkora.png" | cut -f1) kB"
