#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Shoots the tree with yelkora-snapshot from all eight sides (every 45 degrees of the turn)
# over three desktops (blue, white, near-black) at 300, 540 and 1080 pixels, and lays each
# size out as one contact sheet: docs/contact-sheet-{300,540,1080}.png, one row per desktop,
# one column per angle. Then the close-ups, docs/close-ups.png: from a 1080-pixel frame over
# white and over near-black, the crown, every bauble, the stand, and each lantern
# lit and a moment later dark, enlarged. And the settings panel in its four languages at 1x
# and 2x, docs/panel-languages.png. Also renews docs/yelkora.png, the README's picture.
#   tools/contact-sheet.sh [BUILD_FOLDER]    (default: build; needs an X display)
# To stay small enough for git the sheets keep 256 colours, and the 1080-pixel shots are
# scaled to 540 pixels in their sheet (their finer detail shows in the close-ups).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=$(cd "${1:-build}" && pwd)
snapshot="$build/yelkora-snapshot"
panel_preview="$build/settings/yelkora-panel-preview"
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

for size in 300 540 1080; do
    tile=$((size < 540 ? size : 540))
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
    montage "${tiles[@]}" -tile 8x3 -geometry "${tile}x${tile}+4+4" -background '#808080' \
        -font DejaVu-Sans -pointsize 16 "$work/sheet.png"
    convert "$work/sheet.png" -strip -dither FloydSteinberg -colors 256 "PNG8:$sheet"
    echo "$sheet: $(du -k "$sheet" | cut -f1) kB"
done

# Close-ups. Each lantern is shown lit (every lamp is at its full colour at 0 s) and at the
# moment its colour has faded to black (its blink starts later by colour).
declare -A dark_at=([Model3D15]=2 [Model3D16]=2 [Model3D12]=3.5 [Model3D10]=5 [Model3D11]=5
    [Model3D17]=5 [Model3D13]=6.5 [Model3D14]=6.5)
crops=0
closeups=()
# add_crop LABEL IMAGE BOXES MODEL PAD: the model's box in IMAGE, padded, enlarged to a tile.
add_crop() {
    local box x y w h out="$work/crop-$((++crops)).png"
    box=$(awk -v m="$4" '$1 == m {print $2, $3, $4, $5}' "$3")
    [[ -n $box ]] || { echo "$0: no box for $4" >&2; exit 1; }
    read -r x y w h <<<"$box"
    convert "$2" -crop "$((w + 2 * $5))x$((h + 2 * $5))+$((x - $5))+$((y - $5))" +repage \
        -resize 300x300 -background '#808080' -gravity center -extent 300x300 "$out"
    closeups+=(-label "$1" "$out")
}
for d in 1 2; do
    for time in 0 2 3.5 5 6.5; do
        "$snapshot" --size 1080 --time "$time" --background "${desktops[d]}" \
            --out "$work/close-$d-$time.png" --boxes "$work/boxes-$d-$time.txt" 2>/dev/null
    done
    lit=("$work/close-$d-0.png" "$work/boxes-$d-0.txt")
    # The crown: the top of the tree's upper part.
    read -r x y w _ < <(awk '$1 == "Model3D3" {print $2, $3, $4, $5}' "${lit[1]}")
    convert "${lit[0]}" -crop "200x200+$((x + w / 2 - 100))+$((y - 20))" +repage \
        -resize 300x300 "$work/crown-$d.png"
    closeups+=(-label "${desktop_names[d]}: crown" "$work/crown-$d.png")
    # Every bauble: of the ornaments' meshes, the round ones (caps and loops are narrow).
    for ball in $(awk '$1 ~ /^Model3D[5-9]:/ && $4 >= 30 && $5 >= 30 && ($4 - $5) ^ 2 < 64 {
                       print $1}' "${lit[1]}"); do
        add_crop "${ball#*:}" "${lit[@]}" "$ball" 24
    done
    add_crop "stand" "${lit[@]}" Model3D20 16
    for model in Model3D15 Model3D16 Model3D12 Model3D10 Model3D11 Model3D17 Model3D13 Model3D14; do
        t=${dark_at[$model]}
        add_crop "$model lit" "${lit[@]}" "$model" 40
        add_crop "$model at $t s" "$work/close-$d-$t.png" "$work/boxes-$d-$t.txt" "$model" 40
    done
done
montage "${closeups[@]}" -tile 14x -geometry 300x300+4+4 -background '#808080' \
    -font DejaVu-Sans -pointsize 14 "$work/closeups.png"
convert "$work/closeups.png" -strip -dither FloydSteinberg -colors 256 "PNG8:$docs/close-ups.png"
echo "$docs/close-ups.png: $(du -k "$docs/close-ups.png" | cut -f1) kB"

# The settings panel in each language, at 1x and at 2x (each 2x shot shown at its own size).
panels=()
for scale in 1 2; do
    for lang in 0 1 2 3; do
        QT_SCALE_FACTOR=$scale XDG_CONFIG_HOME="$work/config" "$panel_preview" --lang "$lang" \
            --grab "$work/panel-$scale-$lang.png" 2>/dev/null
        panels+=(-label "language $lang at ${scale}x" "$work/panel-$scale-$lang.png")
    done
done
montage "${panels[@]}" -tile 4x -geometry '+4+4' -background '#808080' \
    -font DejaVu-Sans -pointsize 14 "$work/panels.png"
convert "$work/panels.png" -strip "$docs/panel-languages.png"
echo "$docs/panel-languages.png: $(du -k "$docs/panel-languages.png" | cut -f1) kB"

# The README's picture: the tree as a first run shows it, over the blue desktop.
"$snapshot" --size 540 --time "$time" --angle 250 --background '#3a6ea5' \
    --out "$work/yelkora.png" 2>/dev/null
convert "$work/yelkora.png" -strip "$docs/yelkora.png"
echo "$docs/yelkora.png: $(du -k "$docs/yelkora.png" | cut -f1) kB"
