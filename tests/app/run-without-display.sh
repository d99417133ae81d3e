#!/bin/sh
# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# `make run` where there is no display: tools/run.sh runs the program on a virtual display
# and leaves a screenshot, which must show the drawn tree, not the bare desktop.
#   run-without-display.sh RUN_SCRIPT BUILD_FOLDER
set -eu
run=$1
build=$2
shot="$build/yelkora-screenshot.png"
rm -f "$shot"
said=$(env -u DISPLAY -u WAYLAND_DISPLAY "$run" "$build")
echo "$said"
echo "$said" | grep -qx "Screenshot: $shot" || { echo "no screenshot named"; exit 1; }
[ -f "$shot" ] || { echo "$shot is missing"; exit 1; }
# Pixels far from the virtual desktop's colour (tools/with-display.sh): none on the bare
# desktop or in the first, faint frame of the fade-in; tens of thousands on the tree.
drawn=$(convert "$shot" -fuzz 25% -fill black -opaque '#3a6ea5' -fill white +opaque black \
    -format '%[fx:round(mean*w*h)]' info:)
echo "$drawn pixels stand out from the desktop"
[ "$drawn" -ge 5000 ] || { echo "the screenshot shows no tree"; exit 1; }
