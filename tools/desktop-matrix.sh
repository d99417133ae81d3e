#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Runs the real program under each desktop people use and checks, the way a person would
# with the pointer and their eyes, what matters between a desktop decoration and a window
# manager. What is "seen" is read from the compositor's own output: the root window under
# X11, the compositor's screenshot under Wayland. Prints one table. Not part of `make test`:
# it takes several minutes.
#   tools/desktop-matrix.sh [BUILD_DIR] [DESKTOP...]
# YELKORA_MATRIX_DISPLAYS="FIRST LAST" keeps the X servers it starts within a range;
# YELKORA_MATRIX_SHOTS=DIR keeps the screenshots each row was judged by.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
self="$here/$(basename "$0")"

# A Wayland row runs in a mount and network namespace of its own (see run_isolated); the
# script calls itself there with --inside.
inside=0
if [[ ${1:-} == --inside ]]; then
    inside=1
    shift
fi
build=${1:-build}
shift || true
program=$(cd "$build" && pwd)/yelkora
[[ -x $program ]] || { echo "no program at $program (build first)" >&2; exit 2; }
desktops=("$@")
[[ ${#desktops[@]} -gt 0 ]] || desktops=(none openbox xfwm4-off xfwm4-on fluxbox icewm
    kwin-x11-on kwin-x11-off mutter-x11 muffin marco i3-picom
    weston sway kwin-wayland mutter-wayland)

readonly background='#3a6ea5'
readonly side=540 first_left=690 first_top=0 # a first run on 1920 x 1080
readonly drag_dx=-160 drag_dy=80
readonly panel_w=320 panel_h=239 panel_title=30 # the settings panel, and its two buttons
readonly ok_x=218 ok_y=212 exit_x=280 exit_y=212
readonly sway_user=yelkora-matrix

is_wayland() { [[ $1 == weston || $1 == sway || $1 == kwin-wayland || $1 == mutter-wayland ]]; }

# A compositor that starts its own XWayland takes the lowest display number that is free,
# whatever range this script was given, and wlroots looks no further than :32. So a
# Wayland row runs in namespaces of its own: a private /tmp holds the display's lock and
# socket, a private network namespace its abstract socket, and no display of anyone else's
# is taken or seen. Prints the row's line; the screenshots' folder is carried through.
run_isolated() {
    local desktop=$1 line
    if [[ $(id -u) -ne 0 ]] || ! unshare -m -n true 2>/dev/null; then
        echo "$desktop|needs root to run in namespaces of its own|||||||"
        return
    fi
    line=$(unshare -m -n -- "$self" --inside "$build" "$desktop" 2>>"${YELKORA_MATRIX_LOG:-/dev/null}" |
        grep '^ROW|' | tail -1)
    [[ -n $line ]] && echo "${line#ROW|}" || echo "$desktop|the isolated run printed nothing|||||||"
}

if ((inside)); then
    # The folder for the screenshots may lie in the /tmp that the private one hides: an open
    # descriptor still reaches it.
    if [[ -n ${YELKORA_MATRIX_SHOTS:-} ]]; then
        mkdir -p "$YELKORA_MATRIX_SHOTS" && exec 9<"$YELKORA_MATRIX_SHOTS" || exit 1
        YELKORA_MATRIX_SHOTS=/proc/$$/fd/9
    fi
    mount --make-rprivate / && mount -t tmpfs -o mode=1777 tmpfs /tmp || exit 1
    mkdir -m 1777 /tmp/.X11-unix
    ip link set lo up 2>/dev/null
fi

# GTK window managers would start an accessibility bus that outlives the row.
export NO_AT_BRIDGE=1 GTK_A11Y=none
work=$(mktemp -d /tmp/yelkora-matrix.XXXXXX)
chmod 711 "$work"
pids=()
cleanup_desktop() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null
        wait "${pids[i]}" 2>/dev/null
    done
    pids=()
    unset DBUS_SESSION_BUS_ADDRESS XAUTHORITY WAYLAND_DISPLAY
}
trap 'cleanup_desktop; rm -rf "$work"' EXIT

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

# A session bus of the row's own, as `dbus-run-session` would give, for the desktops that
# want one and for talking to them; unlike that, it ends with the row.
start_bus() {
    local out
    out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || return 1
    export DBUS_SESSION_BUS_ADDRESS=${out%%$'\n'*}
    pids+=("${out##*$'\n'}")
}

# What a desktop shell draws under every window. KWin composites windows only: the root
# window's background shows nowhere, and without a desktop window the empty parts of the
# screen are black. Plasma's own shell puts one there; this stands for it.
start_desktop_window() {
    cat >"$work/desktop-window.tcl" <<'EOF'
wm withdraw .
wm title . yelkora-desktop-window
wm attributes . -type desktop
. configure -background [lindex $argv 0] -width [lindex $argv 1] -height [lindex $argv 2]
wm geometry . [lindex $argv 1]x[lindex $argv 2]+0+0
wm deiconify .
EOF
    wish "$work/desktop-window.tcl" "$background" 1920 1080 >"$work/desktop-window.log" 2>&1 &
    pids+=($!)
    wait_for 10 xdotool search --onlyvisible --name '^yelkora-desktop-window$'
}

kwin_compositing() {
    dbus-send --session --print-reply --dest=org.kde.KWin /Compositor \
        org.freedesktop.DBus.Properties.Get string:org.kde.kwin.Compositing string:active |
        grep -q 'boolean true'
}
kwin_not_compositing() { ! kwin_compositing; }

# The X display a compositor's XWayland listens on, read from its socket (no other
# display exists in the row's namespace).
xwayland_display() {
    local s
    for s in /tmp/.X11-unix/X*; do
        [[ -S $s ]] && { echo ":${s##*/X}"; return 0; }
    done
    return 1
}

# How the pointer moves and clicks in this row: "x11" (the X server's own pointer), "xtest"
# (relative XTEST motion inside XWayland) or "none" (no way to move it).
pointer=x11
# How the screen is captured: "root", "weston", "grim", "kwin" or "none".
capture=root

start_wayland() {
    local desktop=$1
    export XDG_RUNTIME_DIR=$work/runtime
    case $desktop in
    weston)
        # The shell's own background stands for the desktop's; no panel at the top. Pixman
        # draws a picture the screenshooter can read (the headless default draws none), and
        # the screenshooter is only offered with the debug protocols on.
        printf '[shell]\nbackground-color=0xff%s\npanel-position=none\n' "${background#\#}" \
            >"$work/weston.ini"
        weston --backend=headless-backend.so --use-pixman --xwayland --width=1920 --height=1080 \
            --socket=yelkora-matrix --idle-time=0 --debug --config="$work/weston.ini" \
            >"$work/wm.log" 2>&1 &
        pids+=($!)
        export WAYLAND_DISPLAY=yelkora-matrix
        pointer=xtest capture=weston
        ;;
    sway)
        # sway will not run as root: an ordinary user of the table's own runs it, with a
        # runtime folder of its own. sway's IPC can set and press its cursor, but on the
        # headless backend the seat has no pointer, so nothing of it reaches XWayland.
        id -u "$sway_user" >/dev/null 2>&1 ||
            useradd --system --user-group --no-create-home --home-dir /nonexistent \
                --shell /usr/sbin/nologin "$sway_user" || return 1
        local run=$work/sway-runtime
        mkdir -m 700 "$run" && chown "$sway_user:" "$run"
        printf 'output HEADLESS-1 mode 1920x1080 position 0 0\noutput * bg %s solid_color\n%s\n' \
            "$background" 'xwayland force' >"$work/sway.conf"
        chmod 644 "$work/sway.conf"
        runuser -u "$sway_user" -- env -i HOME="$run" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$run" \
            WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
            WLR_HEADLESS_OUTPUTS=1 sway -c "$work/sway.conf" >"$work/wm.log" 2>&1 &
        pids+=($!)
        export XDG_RUNTIME_DIR=$run
        wait_for 15 compgen -G "$run/sway-ipc.*.sock" || return 1
        WAYLAND_DISPLAY=$(compgen -G "$run/wayland-*" | grep -v '\.lock$' | head -1)
        export WAYLAND_DISPLAY=${WAYLAND_DISPLAY##*/}
        pointer=xtest capture=grim
        ;;
    kwin-wayland)
        # Debian's kwin_wayland carries file capabilities, which this kind of sandbox will
        # not execute; a copy carries none. KWin's own Qt platform plugin is built into it
        # and loads only into a program whose path ends in "kwin_wayland" (or with
        # KWIN_FORCE_OWN_QPA set): the copy keeps the name.
        mkdir -p "$work/kwin" && cp /usr/bin/kwin_wayland "$work/kwin/kwin_wayland" || return 1
        start_bus || return 1
        KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 "$work/kwin/kwin_wayland" --virtual --xwayland \
            --socket yelkora-matrix --width 1920 --height 1080 >"$work/wm.log" 2>&1 &
        pids+=($!)
        export WAYLAND_DISPLAY=yelkora-matrix
        pointer=xtest capture=kwin
        ;;
    mutter-wayland)
        start_bus || return 1
        mutter --wayland --headless --virtual-monitor 1920x1080 --wayland-display yelkora-matrix \
            >"$work/wm.log" 2>&1 &
        pids+=($!)
        export WAYLAND_DISPLAY=yelkora-matrix
        pointer=xtest capture=none
        ;;
    esac
    wait_for 20 xwayland_display || return 1
    DISPLAY=$(xwayland_display)
    export DISPLAY
    if [[ $desktop == sway ]]; then
        # sway's XWayland lets in its own user only.
        wait_for 20 runuser -u "$sway_user" -- env DISPLAY="$DISPLAY" xhost +SI:localuser:root ||
            return 1
    fi
    if [[ $desktop == mutter-wayland ]]; then
        wait_for 10 compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" || return 1
        XAUTHORITY=$(compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" | head -1)
        export XAUTHORITY
    fi
    wait_for 20 xdpyinfo || return 1
    hsetroot -solid "$background" >/dev/null 2>&1
    [[ $desktop == kwin-wayland ]] && { start_desktop_window || return 1; }
    sleep 1
}

# Starts the display and the desktop; sets DISPLAY. False when the desktop cannot run here.
start_desktop() {
    local desktop=$1 num
    pointer=x11 capture=root
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    if is_wayland "$desktop"; then
        start_wayland "$desktop"
        return
    fi
    unset WAYLAND_DISPLAY
    num=$(free_display) || return 1
    Xvfb ":$num" -screen 0 1920x1080x24 +extension GLX +extension Composite +extension RANDR \
        -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    export DISPLAY=":$num"
    wait_for 10 xdpyinfo || return 1
    hsetroot -solid "$background" >/dev/null 2>&1
    [[ $desktop == none ]] && return 0
    start_bus || return 1
    case $desktop in
    openbox) openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
    fluxbox) fluxbox >"$work/wm.log" 2>&1 & ;;
    icewm) icewm >"$work/wm.log" 2>&1 & ;;
    xfwm4-off) xfwm4 --compositor=off >"$work/wm.log" 2>&1 & ;;
    xfwm4-on) xfwm4 --compositor=on >"$work/wm.log" 2>&1 & ;;
    kwin-x11-on | kwin-x11-off) kwin_x11 --replace >"$work/wm.log" 2>&1 & ;;
    mutter-x11) mutter --x11 --replace >"$work/wm.log" 2>&1 & ;;
    muffin) muffin --replace >"$work/wm.log" 2>&1 & ;;
    marco) marco --replace --composite >"$work/wm.log" 2>&1 & ;;
    i3-picom)
        printf '# i3 config file (v4)\nfont pango:monospace 8\n' >"$work/i3.config"
        i3 -c "$work/i3.config" >"$work/wm.log" 2>&1 &
        pids+=($!)
        picom --config /dev/null >"$work/picom.log" 2>&1 &
        ;;
    *) return 1 ;;
    esac
    pids+=($!)
    wait_for 15 wm_ready || return 1
    case $desktop in
    kwin-x11-on) wait_for 15 kwin_compositing && start_desktop_window || return 1 ;;
    kwin-x11-off)
        # As a user does with Shift+Alt+F12.
        wait_for 15 kwin_compositing && start_desktop_window || return 1
        dbus-send --session --dest=org.kde.KWin --type=method_call /Compositor \
            org.kde.kwin.Compositing.suspend
        wait_for 10 kwin_not_compositing || return 1
        ;;
    esac
    sleep 1 # let the manager settle (panels, backgrounds)
}

# "x y" of a window's top-left corner as the X server has it.
place_of() {
    [[ -n $1 ]] || return 1 # (xwininfo with no id waits for a click on a window)
    xwininfo -id "$1" 2>/dev/null |
        awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'
}

# The pointer. Under X11 it is warped. Under Wayland compositors it is moved by XTEST motion,
# never by a warp (XWarpPointer, which is what `xdotool mousemove` sends): a headless
# compositor offers XWayland no seat, and XWayland 22 then dies on the first warp, taking
# every X client with it. Relative motion goes through XTEST and lands exactly; the loop
# corrects whatever a pointer acceleration may have added.
pointer_to() {
    local x=$1 y=$2 i X Y
    case $pointer in
    x11) xdotool mousemove "$x" "$y" ;;
    xtest)
        for ((i = 0; i < 5; i++)); do
            read -r X Y < <(xdotool getmouselocation 2>/dev/null | sed 's/x:\([-0-9]*\) y:\([-0-9]*\).*/\1 \2/')
            [[ $X == "$x" && $Y == "$y" ]] && return 0
            xdotool mousemove_relative -- $((x - X)) $((y - Y))
        done
        return 1
        ;;
    *) return 1 ;;
    esac
}
button() { xdotool "mouse$1" "$2"; } # down|up N
click() { button down "$1" && sleep 0.05 && button up "$1"; }

tree_window() { xdotool search --onlyvisible --name '^Form2$' 2>/dev/null | head -1; }
cover_window() { xdotool search --onlyvisible --name '^yelkora-cover$' 2>/dev/null | head -1; }
panel_window() { xdotool search --onlyvisible --name '^Settings$' 2>/dev/null | head -1; }

# KWin's screenshot service writes the raw pixels to a pipe it is handed over D-Bus. Neither
# busctl nor gdbus can hand one over, so a few lines of Python speak the bus's wire
# protocol; they print "width height format".
kwin_shot() {
    local size w h format
    size=$(timeout 15 python3 - "$work/kwin-shot.raw" 2>>"$work/kwin-shot.log" <<'EOF'
import os, socket, struct, sys

out_path = sys.argv[1]
address = os.environ["DBUS_SESSION_BUS_ADDRESS"]
params = dict(kv.split("=", 1) for kv in address.split(":", 1)[1].split(","))
sock = socket.socket(socket.AF_UNIX)
sock.connect(params["path"] if "path" in params else "\0" + params["abstract"])
sock.settimeout(10)

def line():
    data = b""
    while not data.endswith(b"\r\n"):
        data += sock.recv(1)
    return data

sock.sendall(b"\0AUTH EXTERNAL " + str(os.getuid()).encode().hex().encode() + b"\r\n")
assert line().startswith(b"OK")
sock.sendall(b"NEGOTIATE_UNIX_FD\r\n")
assert line().startswith(b"AGREE_UNIX_FD")
sock.sendall(b"BEGIN\r\n")

def pad(buf, n):
    return buf + b"\0" * (-len(buf) % n)

def message(serial, path, iface, member, dest, sig=b"", body=b"", fds=0):
    fields = b""
    def field(code, typ, value):
        nonlocal fields
        fields = pad(fields, 8) + bytes([code, 1]) + typ + b"\0"
        if typ in (b"o", b"s"):
            fields = pad(fields, 4) + struct.pack("<I", len(value)) + value + b"\0"
        elif typ == b"g":
            fields += bytes([len(value)]) + value + b"\0"
        else:
            fields = pad(fields, 4) + struct.pack("<I", value)
    field(1, b"o", path); field(2, b"s", iface); field(3, b"s", member); field(6, b"s", dest)
    if sig: field(8, b"g", sig)
    if fds: field(9, b"u", fds)
    head = b"l\1\0\1" + struct.pack("<III", len(body), serial, len(fields)) + fields
    return pad(head, 8) + body

def reply():
    head = b""
    while len(head) < 16:
        head += sock.recv(16 - len(head))
    body_len, _, fields_len = struct.unpack("<III", head[4:16])
    rest = 16 + fields_len + (-(16 + fields_len) % 8) + body_len - 16
    data = b""
    while len(data) < rest:
        data += sock.recv(rest - len(data))
    return head[1], data

sock.sendall(message(1, b"/org/freedesktop/DBus", b"org.freedesktop.DBus", b"Hello",
                     b"org.freedesktop.DBus"))
while reply()[0] != 2:  # the reply to Hello, past any signal
    pass
read_end, write_end = os.pipe()
body = struct.pack("<I", 0) + b"\0" * 4 + struct.pack("<I", 0)  # a{sv}: empty; h: fd 0
sock.sendmsg([message(2, b"/org/kde/KWin/ScreenShot2", b"org.kde.KWin.ScreenShot2",
                      b"CaptureWorkspace", b"org.kde.KWin", b"a{sv}h", body, 1)],
             [(socket.SOL_SOCKET, socket.SCM_RIGHTS, struct.pack("i", write_end))])
os.close(write_end)
while True:
    kind, data = reply()
    if kind in (2, 3):
        break
if kind == 3:
    sys.exit("KWin refused: " + data.decode(errors="replace"))
with open(out_path, "wb") as out:
    while chunk := os.read(read_end, 1 << 20):
        out.write(chunk)

def value(key):
    i = data.index(b"\0" + key + b"\0") + len(key) + 2  # past the key's nul
    i += 3  # the variant's signature: length, "u", nul
    i += -i % 4
    return struct.unpack("<I", data[i:i + 4])[0]

print(value(b"width"), value(b"height"), value(b"format"))
EOF
    ) || return 1
    read -r w h format <<<"$size"
    # QImage's ARGB32 formats lie in memory as BGRA on this little-endian machine.
    [[ $format == 5 || $format == 6 ]] || return 1
    convert -size "${w}x${h}" -depth 8 "bgra:$work/kwin-shot.raw" -alpha off "$work/shot.png" 2>/dev/null
}

# Seen on the screen, so through the compositor if there is one.
shot() {
    rm -f "$work/shot.png"
    case $capture in
    root) import -window root "$work/shot.png" 2>/dev/null ;;
    weston)
        # Rootless XWayland keeps no picture of the root: the compositor's own is read.
        rm -rf "$work/shots" && mkdir -p "$work/shots"
        (cd "$work/shots" && timeout 10 weston-screenshooter >/dev/null 2>&1)
        mv "$work"/shots/*.png "$work/shot.png" 2>/dev/null
        ;;
    grim) timeout 10 grim "$work/shot.png" 2>/dev/null ;;
    kwin) kwin_shot ;;
    esac
    [[ -s $work/shot.png ]]
}
keep_shot() { # name: keeps the last shot for whoever reads the table
    [[ -n ${YELKORA_MATRIX_SHOTS:-} && -s $work/shot.png ]] || return 0
    mkdir -p "$YELKORA_MATRIX_SHOTS" && cp "$work/shot.png" "$YELKORA_MATRIX_SHOTS/$desktop-$1.png"
}
# The colour at x y (root coordinates) of the last shot, as rrggbb.
pixel() {
    local x=$1 y=$2
    convert "$work/shot.png" -crop "1x1+$x+$y" -depth 8 txt:- 2>/dev/null |
        grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr -d '#' | tr 'A-F' 'a-f'
}
# The colour at x y of the desktop as it was shot before the program started: a desktop's
# background may be a gradient (mutter draws one).
desk_pixel() {
    convert "$work/desk.png" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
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
    shot || return 1
    for ((y = ty + side * 11 / 20; y < ty + side * 9 / 10; y += 4)); do
        c=$(pixel "$x" "$y")
        if [[ -n $c ]] && ! near "$c" "$(desk_pixel "$x" "$y")" && ! near "$c" 000000 &&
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

# The scene draws nothing near the window's corners: there the desktop must show, not a
# black (or any other) box. Prints what it found; uses the last shot.
corners_clear() {
    local p x y c bad=
    for p in "$((tx + 3)) $((ty + 3))" "$((tx + side - 4)) $((ty + 3))" \
        "$((tx + 3)) $((ty + side - 4))" "$((tx + side - 4)) $((ty + side - 4))" \
        "$((tx + 40)) $((ty + side / 2))"; do
        read -r x y <<<"$p"
        c=$(pixel "$x" "$y")
        near "$c" "$(desk_pixel "$x" "$y")" || bad+=" #$c@$x,$y"
    done
    [[ -z $bad ]] || { echo "FAIL:$bad"; return 1; }
}

start_program() {
    "$program" >>"$work/program.log" 2>&1 &
    app=$!
    pids+=("$app")
    wait_for 20 tree_window || return 1
    tree=$(tree_window)
    sleep 2 # the fade-in
    read -r tx ty < <(place_of "$tree")
}

panel_at() { [[ "$(place_of "$(panel_window)")" == "$1 $2" ]]; }

# The tree's window is cut to its drawn pixels (a bounding shape) only while the program
# sees no compositor.
tree_unshaped() { xwininfo -shape -id "$tree" 2>/dev/null | grep -q 'No window shape defined'; }
tree_shaped() { ! tree_unshaped; }
# Which of its two ways the program should draw in under an X11 desktop: "compositor",
# "shaped", or "" where it is not judged (XWayland).
expected_mode() {
    case $1 in
    xfwm4-on | kwin-x11-on | mutter-x11 | muffin | marco | i3-picom) echo compositor ;;
    none | openbox | xfwm4-off | fluxbox | icewm | kwin-x11-off) echo shaped ;;
    esac
}

# Right-click at x y: the panel should open with its top-left corner there.
open_panel() {
    pointer_to "$1" "$2" || return 1
    click 3
    wait_for 5 panel_window || return 1
    # At the pointer within a few seconds, or wherever it is then (a panel that moves itself
    # to the place asked for gets a new window on the way).
    wait_for 5 panel_at "$1" "$2"
    sleep 1 # the fade-in
    pwin=$(panel_window)
    read -r px py < <(place_of "$pwin")
}

# Running, not a zombie waiting to be reaped.
alive() { [[ -e /proc/$1 ]] && ! grep -q '^[0-9]* (.*) Z' "/proc/$1/stat" 2>/dev/null; }
ended() { ! alive "$1"; }

exit_program() {
    local x=$1 y=$2
    open_panel "$x" "$y" || { kill "$app" 2>/dev/null; return 1; }
    pointer_to $((px + exit_x)) $((py + exit_y))
    click 1
    wait_for 10 ended "$app" && { wait "$app" 2>/dev/null; return 0; }
    kill "$app" 2>/dev/null
    return 1
}

stored() { grep -i "^$1=" "$XDG_CONFIG_HOME/Festafir/Settings.ini" 2>/dev/null | cut -d= -f2 | tr -d '\r'; }

# The panel's rectangle from the last shot, into a file; without its title, where the
# countdown runs along.
panel_crop() {
    convert "$work/shot.png" -crop "${panel_w}x$((panel_h - panel_title))+$px+$((py + panel_title))" \
        +repage "$1" 2>/dev/null
}

# The panel opened on the tree shows whole: what the screen shows in its rectangle does not
# change when the tree is moved out from under it. Then its OK button hides it.
check_panel() {
    local dx=$1 dy=$2 differ away_x
    open_panel "$dx" "$dy" || { echo "FAIL: no panel"; return; }
    [[ "$px $py" == "$dx $dy" ]] || { echo "FAIL at $px,$py for $dx,$dy"; return; }
    if [[ $capture == none ]]; then
        # Without a picture only the place and the OK button can be judged.
        pointer_to $((px + ok_x)) $((py + ok_y)) && click 1
        if wait_for 5 eval '[[ -z $(panel_window) ]]'; then echo "place, OK ok; unseen"; else
            echo "FAIL: OK left it open"
        fi
        sleep 0.5
        return
    fi
    shot && keep_shot panel && panel_crop "$work/panel-over-tree.png" || { echo "FAIL: no shot"; return; }
    if ((px >= side + 10)); then away_x=$((px - side - 10)); else away_x=$((px + panel_w + 10)); fi
    xdotool windowmove "$tree" "$away_x" "$ty"
    sleep 1
    shot && panel_crop "$work/panel-alone.png"
    xdotool windowmove "$tree" "$tx" "$ty"
    sleep 0.5
    differ=$(compare -metric AE -fuzz 6% "$work/panel-over-tree.png" "$work/panel-alone.png" \
        "$work/panel-diff.png" 2>&1)
    if [[ -n ${YELKORA_MATRIX_SHOTS:-} ]]; then
        cp "$work/panel-over-tree.png" "$YELKORA_MATRIX_SHOTS/$desktop-panel-over-tree.png"
        cp "$work/panel-alone.png" "$YELKORA_MATRIX_SHOTS/$desktop-panel-alone.png"
        cp "$work/panel-diff.png" "$YELKORA_MATRIX_SHOTS/$desktop-panel-diff.png"
    fi
    differ=${differ%%[!0-9]*}
    pointer_to $((px + ok_x)) $((py + ok_y))
    click 1
    local hidden=1
    wait_for 5 eval '[[ -z $(panel_window) ]]' || hidden=0
    sleep 0.5 # the fade-out
    # A few pixels may differ where the panel's own widgets change; the tree over its left
    # half would be tens of thousands.
    if [[ -z $differ ]] || ((differ > panel_w * panel_h / 100)); then
        echo "FAIL: tree over it (${differ:-?} px)"
    elif ((!hidden)); then
        echo "FAIL: OK left it open"
    else
        echo ok
    fi
}

# SIGTERM ends the program with the settings saved: with the file removed first, it comes
# back holding the place the tree was shown at.
check_sigterm() {
    local shown="$tx $ty"
    rm -f "$XDG_CONFIG_HOME/Festafir/Settings.ini"
    kill -TERM "$app"
    wait_for 10 ended "$app" || { echo "FAIL: still running"; kill -KILL "$app"; return; }
    wait "$app" 2>/dev/null
    if [[ "$(stored left) $(stored top)" == "$shown" ]]; then echo ok; else
        echo "FAIL: saved '$(stored left),$(stored top)' for ${shown/ /,}"
    fi
}

results=()
check_desktop() {
    desktop=$1
    local first=- seen=- drag=- restart=- through=- ontop=- panel=- term=-
    export XDG_CONFIG_HOME=$work/config-$desktop
    rm -rf "$XDG_CONFIG_HOME"
    : >"$work/program.log"
    unset QT_QPA_PLATFORM
    if ! start_desktop "$desktop"; then
        results+=("$desktop|desktop did not start|||||||")
        cleanup_desktop
        return
    fi
    local no_pointer="n/a: no pointer" no_capture="n/a: no capture"
    if [[ $capture != none ]] && shot; then
        keep_shot desktop
        cp "$work/shot.png" "$work/desk.png"
    else
        capture=none
    fi
    if ! start_program; then
        results+=("$desktop|no tree window|||||||")
        cleanup_desktop
        return
    fi

    # First run: top centre of the screen.
    if [[ "$tx $ty" == "$first_left $first_top" ]]; then first=ok; else first="FAIL at $tx,$ty"; fi

    # Drawn at its place, and nothing where the scene is empty, in the way the desktop
    # calls for. KWin claims the compositor's selection many seconds after it starts
    # compositing (34 s here under load): the program follows when it does.
    local p dx dy i mode
    mode=$(expected_mode "$desktop")
    if [[ $mode == compositor ]] && ! wait_for 60 tree_unshaped; then
        seen="FAIL: sees no compositor"
    elif [[ $mode == shaped ]] && ! wait_for 20 tree_shaped; then
        seen="FAIL: sees a compositor"
    elif [[ $capture == none ]]; then
        seen=$no_capture
    elif p=$(drawn_point); then
        keep_shot tree
        seen=$(corners_clear) && seen=ok
    else
        keep_shot tree
        seen="FAIL: nothing drawn"
    fi

    # Drag by an exact delta from a drawn point (or the crown's middle, with no capture).
    if [[ $pointer == none ]]; then
        drag=$no_pointer
    elif p=$(drawn_point) || { [[ $capture == none ]] && p="$((tx + side / 2)) $((ty + side * 3 / 4))"; }; then
        read -r dx dy <<<"$p"
        local sx=$tx sy=$ty
        pointer_to "$dx" "$dy"
        button down 1
        sleep 0.2
        pointer_to $((dx + drag_dx / 2)) $((dy + drag_dy / 2))
        sleep 0.2
        pointer_to $((dx + drag_dx)) $((dy + drag_dy))
        sleep 0.2
        button up 1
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
    pids+=("$xev")
    local cover='' cx cy cw ch corner=''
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
        if [[ $capture == none ]]; then ontop=$no_capture; else
            if p=$(drawn_point); then ontop=ok; else ontop="FAIL: covered"; fi
            keep_shot cover
        fi
        if [[ $pointer == none ]]; then
            through=$no_pointer
        elif [[ -n $corner ]]; then
            read -r dx dy <<<"$corner"
            pointer_to "$dx" "$dy"
            click 1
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

    # The panel whole above the tree, then Exit; the next start is where the tree was; a
    # SIGTERM saves.
    if [[ $pointer == none ]]; then
        panel=$no_pointer restart=$no_pointer
        term=$(check_sigterm)
        if [[ $term == ok ]] && start_program; then
            [[ "$(stored left) $(stored top)" == "$tx $ty" ]] || term="FAIL: restarted at $tx,$ty"
            kill -TERM "$app"
            wait_for 10 ended "$app"
        fi
    elif p=$(drawn_point) || { [[ $capture == none ]] && p="$((tx + side / 2)) $((ty + side * 3 / 4))"; }; then
        read -r dx dy <<<"$p"
        panel=$(check_panel "$dx" "$dy")
        local shown="$tx $ty"
        if exit_program "$dx" "$dy"; then
            if [[ "$(stored left) $(stored top)" != "$shown" ]]; then
                restart="FAIL: saved $(stored left),$(stored top) for ${shown/ /,}"
            elif start_program; then
                if [[ "$tx $ty" == "$shown" ]]; then restart=ok; else
                    restart="FAIL at $tx,$ty, was ${shown/ /,}"
                fi
                term=$(check_sigterm)
            else
                restart="FAIL: no tree on restart"
            fi
        else
            restart="FAIL: Exit did not end it"
        fi
    else
        panel="FAIL: nothing drawn"
    fi
    results+=("$desktop|$first|$seen|$drag|$restart|$through|$ontop|$panel|$term")
    [[ -z ${YELKORA_MATRIX_SHOTS:-} ]] || cp "$work/program.log" "$YELKORA_MATRIX_SHOTS/$desktop-program.log"
    cleanup_desktop
}

if ((inside)); then
    check_desktop "${desktops[0]}"
    echo "ROW|${results[0]}"
    exit 0
fi

for desktop in "${desktops[@]}"; do
    if is_wayland "$desktop"; then
        results+=("$(run_isolated "$desktop")")
    else
        check_desktop "$desktop"
    fi
done

format='| %-14s | %-15s | %-15s | %-15s | %-15s | %-15s | %-15s | %-15s | %-15s |\n'
# shellcheck disable=SC2059
printf "$format" desktop "first-run place" "drawn, no box" "drag $drag_dx,+$drag_dy" \
    "close+restart" "click-through" "stay on top" "panel on top, OK" "SIGTERM saves"
printf '|%s|%s|%s|%s|%s|%s|%s|%s|%s|\n' ---------------- ----------------- ----------------- \
    ----------------- ----------------- ----------------- ----------------- ----------------- \
    -----------------
for row in "${results[@]}"; do
    IFS='|' read -r d a s b c e f g t <<<"$row"
    # shellcheck disable=SC2059
    printf "$format" "$d" "$a" "$s" "$b" "$c" "$e" "$f" "$g" "$t"
done
