#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Starts Yelkora on the user's display. Where there is none, runs it on a virtual
# display until its first frame is on screen and the tree has faded in, and leaves a
# screenshot instead.
#   tools/run.sh [BUILD_FOLDER]    (default: build)
# YELKORA_FIRST_FRAME_LIMIT sets how many seconds the tree may take to show (default 120).
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd)
exe="$build/yelkora"

if [[ -n ${DISPLAY:-} ]] && xdpyinfo >/dev/null 2>&1; then
    exec "$exe"
fi

shot="$build/yelkora-screenshot.png"
limit=${YELKORA_FIRST_FRAME_LIMIT:-120}
echo "No display found; running Yelkora on a virtual display and saving a screenshot instead."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Settings of its own, so the picture shows the tree as it first starts; a runtime folder of
# its own, as a login session would give, for the lock and the socket (and so Qt does not
# warn that there is none).
mkdir -m 700 "$scratch/config" "$scratch/runtime"
rm -f "$shot"
XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime" \
    YELKORA_REPORT_FIRST_FRAME=1 YELKORA_REPORT_SHOWN=1 "$here/with-display.sh" -- bash -c '
    set -u
    exe=$1 shot=$2 limit=$3 said=$4
    "$exe" >"$said" & pid=$!
    stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
    # The program says when its first frame is on screen (under load that took 7.5 s) and
    # when the tree has faded in.
    deadline=$((SECONDS + limit))
    until grep -qx "tree shown" "$said"; do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            echo "Yelkora ended (exit code $?) before it showed a frame." >&2
            exit 1
        fi
        if ((SECONDS >= deadline)); then
            what="showed no frame"
            grep -qx "first frame presented" "$said" && what="did not finish fading in"
            echo "Yelkora $what within $limit s; giving up" \
                "(YELKORA_FIRST_FRAME_LIMIT=<seconds> waits longer)." >&2
            stop
            exit 1
        fi
        sleep 0.2
    done
    # The compositor puts the frame on the root window a moment later: a picture of one
    # colour is the bare desktop, taken too early.
    while :; do
        import -window root "$shot"
        [[ $(identify -format "%k" "$shot") -gt 1 ]] && break
        if ((SECONDS >= deadline)); then
            echo "The screen still showed only the desktop after $limit s; giving up." >&2
            stop
            exit 1
        fi
        sleep 0.2
    done
    stop
    exit 0
' _ "$exe" "$shot" "$limit" "$scratch/said"
echo "Screenshot: $shot"
