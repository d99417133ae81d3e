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
# The bare desktop is one colour; the tree's shading gives hundreds.
colours=$(identify -format '%k' "$shot")
echo "$colours colours in the screenshot"
[ "$colours" -ge 100 ] || { echo "the screenshot shows no tree"; exit 1; }
