#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Runs a command against a private virtual X display (Xvfb with GLX and Composite),
# a coloured desktop background and, unless YELKORA_NO_COMPOSITOR=1, the xcompmgr
# compositor and, with --wm, a window manager (openbox); stops all of it afterwards and
# returns the command's exit code.
#   tools/with-display.sh [--size WxH] [--background COLOUR] [--wm openbox] -- command args...
set -euo pipefail
size=1920x1080
background='#3a6ea5'
wm=''
while [[ $# -gt 0 ]]; do
    case $1 in
    --size) size=$2; shift 2 ;;
    --background) background=$2; shift 2 ;;
    --wm) wm=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
    esac
done
[[ $# -gt 0 ]] || { echo "usage: $0 [--size WxH] [--background COLOUR] [--wm openbox] -- command..." >&2; exit 2; }
case $wm in
'' | openbox) ;;
*) echo "$0: unknown window manager '$wm' (known: openbox)" >&2; exit 2 ;;
esac

pick_display() {
    local n
    for n in $(seq 91 140); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || { echo "$n"; return; }
    done
    echo "no free X display number" >&2
    return 1
}

pids=()
cleanup() {
    local p
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        p=${pids[i]}
        kill "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
}
trap cleanup EXIT

num=$(pick_display)
Xvfb ":$num" -screen 0 "${size}x24" +extension GLX +extension Composite +extension RANDR \
    -nolisten tcp -noreset >/tmp/yelkora-xvfb-$num.log 2>&1 &
pids+=($!)
export DISPLAY=":$num"
for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.05
done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start on $DISPLAY" >&2; cat /tmp/yelkora-xvfb-$num.log >&2; exit 1; }

# hsetroot publishes the background in _XROOTPMAP_ID, which xcompmgr paints under the windows.
hsetroot -solid "$background" >/dev/null 2>&1 || xsetroot -solid "$background"
if [[ ${YELKORA_NO_COMPOSITOR:-0} != 1 ]]; then
    xcompmgr >/dev/null 2>&1 &
    pids+=($!)
    sleep 0.3 # xcompmgr claims the compositing selection on start
fi
if [[ -n $wm ]]; then
    command -v "$wm" >/dev/null || { echo "$0: $wm is not installed (tools/install-deps.sh)" >&2; exit 1; }
    "$wm" --sm-disable >/tmp/yelkora-$wm-$num.log 2>&1 &
    pids+=($!)
    # The manager is ready once it announces itself on the root window.
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.05
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
        { echo "$wm did not start on $DISPLAY" >&2; cat /tmp/yelkora-$wm-$num.log >&2; exit 1; }
fi
set +e
"$@"
rc=$?
set -e
exit $rc
