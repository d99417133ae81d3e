#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Runs the real program under each desktop people use (no window manager, openbox, xfwm4
# with its compositor off and on, fluxbox, icewm, weston with XWayland) and checks, the way
# a person would with the pointer, what matters between a desktop decoration and a window
# manager. Prints one table. Not part of `make test`: it takes a few minutes.
#   tools/desktop-matrix.sh [BUILD_DIR] [DESKTOP...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
shift || true
program=$(cd "$build" && pwd)/yelkora
[[ -x $program ]] || { echo "no program at $program (build first)" >&2; exit 2; }
desktops=("$@")
[[ ${#desktops[@]} -gt 0 ]] || desktops=(none openbox xfwm4-off xfwm4-on fluxbox icewm weston)

readonly background='#3a6ea5'
readonly side=540 first_left=690 first_top=0 # a first run on 1920 x 1080
readonly drag_dx=-160 drag_dy=80
readonly panel_w=320 panel_h=239 exit_x=280 exit_y=212 # the Exit button inside the panel

work=$(mktemp -d /tmp/yelkora-matrix.XXXXXX)
chmod 700 "$work"
pids=()
cleanup_desktop() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null
        wait "${pids[i]}" 2>/dev/null
    done
    pids=()
}
trap 'cleanup_desktop; rm -rf "$work"' EXIT

# Displays for the X servers the script starts itself; YELKORA_MATRIX_DISPLAYS="FIRST LAST"
# keeps it within a range of its own. Weston starts its own XWayland, which takes the lowest
# display number that has no lock yet, so it cannot take one in use either.
read -r display_first display_last <<<"${YELKORA_MATRIX_DISPLAYS:-10 19}"
free_display() {
    local n
    for n in $(seq "$display_first" "$display_last"); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || { echo "$n"; return; }
    done
    return 1
}

wait_for() { # seconds command...
    local limit=$1 i
    shift
    for ((i = 0; i < limit * 20; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    return 1
}

wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Starts the display and the desktop; sets DISPLAY. False when the desktop cannot run here.
start_desktop() {
    local desktop=$1 num
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    if [[ $desktop == weston ]]; then
        # The shell's own background stands for the desktop's; no panel at the top. Pixman
        # draws a picture the screenshooter can read (the headless default draws none), and
        # the screenshooter is only offered with the debug protocols on.
        printf '[shell]\nbackground-color=0xff%s\npanel-position=none\n' "${background#\#}" \
            >"$work/weston.ini"
        weston --backend=headless-backend.so --use-pixman --xwayland --width=1920 --height=1080 \
            --socket=yelkora-matrix --idle-time=0 --debug --config="$work/weston.ini" \
            >"$work/weston.log" 2>&1 &
        pids+=($!)
        wait_for 15 grep -q 'xserver listening on display' "$work/weston.log" || return 1
        DISPLAY=$(grep -o 'xserver listening on display :[0-9]*' "$work/weston.log" | grep -o ':[0-9]*')
        export DISPLAY WAYLAND_DISPLAY=yelkora-matrix
        wait_for 15 xdpyinfo || return 1
        hsetroot -solid "$background" >/dev/null 2>&1
        return 0
    fi
    unset WAYLAND_DISPLAY
    num=$(free_display) || return 1
    Xvfb ":$num" -screen 0 1920x1080x24 +extension GLX +extension Composite +extension RANDR \
        -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    export DISPLAY=":$num"
    wait_for 10 xdpyinfo || return 1
    hsetroot -solid "$background" >/dev/null 2>&1
    case $desktop in
    none) return 0 ;;
    openbox) openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
    fluxbox) fluxbox >"$work/wm.log" 2>&1 & ;;
    icewm) icewm >"$work/wm.log" 2>&1 & ;;
    xfwm4-off) dbus-run-session -- xfwm4 --compositor=off >"$work/wm.log" 2>&1 & ;;
    xfwm4-on) dbus-run-session -- xfwm4 --compositor=on >"$work/wm.log" 2>&1 & ;;
    *) return 1 ;;
    esac
    pids+=($!)
    wait_for 15 wm_ready || return 1
    sleep 1 # let the manager settle (panels, backgrounds)
}

# "x y" of a window's top-left corner as the X server has it.
place_of() {
    xwininfo -id "$1" 2>/dev/null |
        awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'
}

# The pointer is moved by XTEST motion, never by a warp (XWarpPointer, which is what
# `xdotool mousemove` sends): headless weston offers XWayland no seat, and XWayland 22 then
# dies on the first warp, taking every X client with it. Relative motion goes through XTEST
# and lands exactly; the loop corrects whatever a pointer acceleration may have added.
pointer_to() {
    local x=$1 y=$2 i X Y
    if [[ -z ${WAYLAND_DISPLAY:-} ]]; then
        xdotool mousemove "$x" "$y"
        return
    fi
    for ((i = 0; i < 5; i++)); do
        read -r X Y < <(xdotool getmouselocation 2>/dev/null | sed 's/x:\([-0-9]*\) y:\([-0-9]*\).*/\1 \2/')
        [[ $X == "$x" && $Y == "$y" ]] && return 0
        xdotool mousemove_relative -- $((x - X)) $((y - Y))
    done
    return 1
}

tree_window() { xdotool search --onlyvisible --name '^Form2$' 2>/dev/null | head -1; }
cover_window() { xdotool search --onlyvisible --name '^yelkora-cover$' 2>/dev/null | head -1; }
panel_window() { xdotool search --onlyvisible --name '^Settings$' 2>/dev/null | head -1; }

# Seen on the screen, so through the compositor if there is one. Rootless XWayland keeps no
# picture of the root: under weston the compositor's own screenshot is read.
shot() {
    if [[ -n ${WAYLAND_DISPLAY:-} ]]; then
        rm -rf "$work/shots" && mkdir -p "$work/shots"
        (cd "$work/shots" && timeout 10 weston-screenshooter >/dev/null 2>&1)
        mv "$work"/shots/*.png "$work/shot.png" 2>/dev/null
    else
        import -window root "$work/shot.png" 2>/dev/null
    fi
}
# The colour at x y (root coordinates) of the last shot, as rrggbb.
pixel() {
    local x=$1 y=$2
    convert "$work/shot.png" -crop "1x1+$x+$y" -depth 8 txt:- 2>/dev/null |
        grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr -d '#' | tr 'A-F' 'a-f'
}
near() { # rrggbb rrggbb: within 8 per channel
    local a=$1 b=$2 i
    [[ -n $a && -n $b ]] || return 1
    for i in 0 2 4; do
        local d=$((16#${a:i:2} - 16#${b:i:2}))
        ((d < 0)) && d=$((-d))
        ((d < 8)) || return 1
    done
}
# A point the scene has drawn, down the middle of the crown: neither the desktop, nor black,
# nor the white of the window that is put over the tree.
drawn_point_now() {
    local x=$((tx + side / 2)) y c
    shot
    for ((y = ty + side * 11 / 20; y < ty + side * 9 / 10; y += 4)); do
        c=$(pixel "$x" "$y")
        if [[ -n $c ]] && ! near "$c" "${background#\#}" && ! near "$c" 000000 &&
            ! near "$c" ffffff; then
            echo "$x $y"
            return 0
        fi
    done
    return 1
}

# The same, waiting a few seconds for it: a compositor shows a frame a little after the X
# server has it.
drawn_point() {
    local i
    for ((i = 0; i < 10; i++)); do
        drawn_point_now && return 0
        sleep 0.5
    done
    return 1
}

start_program() {
    "$program" >>"$work/program.log" 2>&1 &
    app=$!
    pids+=($app)
    wait_for 20 tree_window || return 1
    tree=$(tree_window)
    sleep 2 # the fade-in
    read -r tx ty < <(place_of "$tree")
}

panel_at() { [[ "$(place_of "$(panel_window)")" == "$1 $2" ]]; }

# Right-click at x y: the panel should open with its top-left corner there.
open_panel() {
    pointer_to "$1" "$2"
    xdotool click 3
    wait_for 5 panel_window || return 1
    # At the pointer within a few seconds, or wherever it is then (a panel that moves itself
    # to the place asked for gets a new window on the way).
    wait_for 5 panel_at "$1" "$2"
    sleep 1 # the fade-in
    pwin=$(panel_window)
    read -r px py < <(place_of "$pwin")
}

exit_program() {
    local x=$1 y=$2
    open_panel "$x" "$y" || { kill "$app" 2>/dev/null; return 1; }
    pointer_to $((px + exit_x)) $((py + exit_y))
    xdotool click 1
    local i
    for ((i = 0; i < 200; i++)); do
        alive "$app" || { wait "$app" 2>/dev/null; return 0; }
        sleep 0.05
    done
    kill "$app" 2>/dev/null
    return 1
}

# Running, not a zombie waiting to be reaped.
alive() { [[ -e /proc/$1 ]] && ! grep -q '^[0-9]* (.*) Z' "/proc/$1/stat" 2>/dev/null; }

stored() { grep -i "^$1=" "$XDG_CONFIG_HOME/Festafir/Settings.ini" 2>/dev/null | cut -d= -f2 | tr -d '\r'; }

results=()
check_desktop() {
    local desktop=$1
    local first=- drag=- restart=- through=- ontop=- panel=-
    export XDG_CONFIG_HOME=$work/config-$desktop
    rm -rf "$XDG_CONFIG_HOME"
    : >"$work/program.log"
    unset QT_QPA_PLATFORM
    if ! start_desktop "$desktop"; then
        results+=("$desktop|desktop did not start|||||")
        cleanup_desktop
        return
    fi
    if ! start_program; then
        results+=("$desktop|no tree window|||||")
        cleanup_desktop
        return
    fi

    # First run: top centre of the screen.
    if [[ "$tx $ty" == "$first_left $first_top" ]]; then first=ok; else first="FAIL at $tx,$ty"; fi

    # Drag by an exact delta from a drawn point.
    local p dx dy i
    if p=$(drawn_point); then
        read -r dx dy <<<"$p"
        local sx=$tx sy=$ty
        pointer_to "$dx" "$dy"
        xdotool mousedown 1
        sleep 0.2
        pointer_to $((dx + drag_dx / 2)) $((dy + drag_dy / 2))
        sleep 0.2
        pointer_to $((dx + drag_dx)) $((dy + drag_dy))
        sleep 0.2
        xdotool mouseup 1
        sleep 0.5
        read -r tx ty < <(place_of "$tree")
        if [[ "$tx $ty" == "$((sx + drag_dx)) $((sy + drag_dy))" ]]; then drag=ok; else
            drag="FAIL at $tx,$ty"
        fi
    else
        drag="FAIL: nothing drawn"
    fi

    # A later, ordinary window over the whole tree: the tree stays above it, and a click on
    # a transparent corner of the tree reaches it.
    xev -name yelkora-cover -geometry $((side + 200))x$((side + 200))+$((tx - 100))+$((ty - 100)) \
        -event button >"$work/xev.log" 2>&1 &
    local xev=$!
    pids+=($xev)
    local cover= cx cy cw ch corner=
    if wait_for 10 cover_window; then
        cover=$(cover_window)
        # Weston puts a new window where its shell likes; it follows a move afterwards.
        xdotool windowmove "$cover" $((tx - 100)) $((ty - 100)) 2>/dev/null
    fi
    sleep 1.5
    if [[ -n $cover ]]; then
        read -r cx cy < <(place_of "$cover")
        read -r cw ch < <(xwininfo -id "$cover" | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}')
        # The first transparent corner of the tree that the cover lies under.
        for p in "$((tx + 3)) $((ty + 3))" "$((tx + 3)) $((ty + side - 4))" \
            "$((tx + side - 4)) $((ty + 3))" "$((tx + side - 4)) $((ty + side - 4))"; do
            read -r dx dy <<<"$p"
            if ((dx >= cx && dx < cx + cw && dy >= cy && dy < cy + ch)); then corner=$p; break; fi
        done
    fi
    if [[ -z $cover ]]; then
        ontop="FAIL: no cover"
        through="FAIL: no cover"
    elif ((cx > tx + side / 4 || cy > ty + side / 2 || cx + cw < tx + side * 3 / 4 ||
        cy + ch < ty + side * 9 / 10)); then
        ontop="FAIL: cover at $cx,$cy"
        through="FAIL: cover at $cx,$cy"
    else
        if p=$(drawn_point); then ontop=ok; else ontop="FAIL: covered"; fi
        if [[ -n $corner ]]; then
            read -r dx dy <<<"$corner"
            pointer_to "$dx" "$dy"
            xdotool click 1
            sleep 0.5
            if grep -q ButtonPress "$work/xev.log"; then through=ok; else
                through="FAIL: no click below"
            fi
        else
            through="FAIL: no corner covered"
        fi
    fi
    kill "$xev" 2>/dev/null
    wait "$xev" 2>/dev/null
    sleep 0.5

    # The panel at the pointer, then Exit; the next start is where the tree was.
    if p=$(drawn_point); then
        read -r dx dy <<<"$p"
        if open_panel "$dx" "$dy"; then
            if [[ "$px $py" == "$dx $dy" ]]; then panel=ok; else panel="FAIL at $px,$py for $dx,$dy"; fi
            pointer_to $((px + exit_x)) $((py + exit_y))
            xdotool click 1
            for ((i = 0; i < 200; i++)); do alive "$app" || break; sleep 0.05; done
        else
            panel="FAIL: no panel"
        fi
    else
        panel="FAIL: nothing drawn"
    fi
    local shown="$tx $ty"
    if alive "$app"; then
        restart="FAIL: Exit did not end it"
        kill "$app"
    elif [[ "$(stored left) $(stored top)" != "$shown" ]]; then
        restart="FAIL: saved $(stored left),$(stored top) for $tx,$ty"
    elif start_program; then
        if [[ "$tx $ty" == "$shown" ]]; then restart=ok; else restart="FAIL at $tx,$ty, was ${shown/ /,}"; fi
        if p=$(drawn_point); then read -r dx dy <<<"$p"; exit_program "$dx" "$dy"; fi
    else
        restart="FAIL: no tree on restart"
    fi
    results+=("$desktop|$first|$drag|$restart|$through|$ontop|$panel")
    cleanup_desktop
}

for desktop in "${desktops[@]}"; do
    check_desktop "$desktop"
done

printf '| %-10s | %-15s | %-15s | %-15s | %-15s | %-15s | %-15s |\n' desktop "first-run place" \
    "drag $drag_dx,+$drag_dy" "close+restart" "click-through" "stay on top" "panel at pointer"
printf '|%s|%s|%s|%s|%s|%s|%s|\n' ------------ ----------------- ----------------- \
    ----------------- ----------------- ----------------- -----------------
for row in "${results[@]}"; do
    IFS='|' read -r d a b c e f g <<<"$row"
    printf '| %-10s | %-15s | %-15s | %-15s | %-15s | %-15s | %-15s |\n' "$d" "$a" "$b" "$c" "$e" "$f" "$g"
done
