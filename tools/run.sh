#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Starts Yelkora on the user's display. Where there is none, runs it on a virtual
# display for a few seconds and leaves a screenshot instead.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
exe="$(cd "$build" && pwd)/yelkora"

if [[ -n ${DISPLAY:-} ]] && xdpyinfo >/dev/null 2>&1; then
    exec "$exe"
fi

shot="$(pwd)/$build/yelkora-screenshot.png"
echo "No display found; running Yelkora on a virtual display and saving a screenshot instead."
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
XDG_CONFIG_HOME="$config" "$here/with-display.sh" -- bash -c '
    "$1" & pid=$!
    sleep 4
    import -window root "$2"
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
' _ "$exe" "$shot"
echo "Screenshot: $shot"
