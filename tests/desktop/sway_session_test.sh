#!/usr/bin/env bash
# The clock in a Wayland session: headless sway with XWayland and waybar as
# its bar and tray (a StatusNotifierItem host), on a private session bus.
# sway refuses to run as root, so the session and the clock run as nobody.
#
#   sway_session_test.sh BINARY SNI_HOST IDLE_PROBE POINTER
#
# Checks, watched from outside:
# - sway's idle notices reach the clock's Wayland idle source (IDLE_PROBE):
#   nothing is reported while nobody types, a key typed is;
# - the icon goes to waybar's tray with its menu exported;
# - "Standby-Modus" from that menu opens the standby screen full screen in
#   sway's eyes, covering the whole output, waybar's bar included;
# - nothing answers there to hold the screen saver off, and the clock says so;
# - sway places the clock itself and ignores its own placement and moves: a
#   drag on the panel (POINTER) is handed over to sway, and the place stored
#   at the end is the one the window has;
# - with standby after idle time on, keys typed into a native window (which
#   the X server does not see) keep standby away, and once they stop the
#   resting pointer brings it at the limit; small pointer moves over such a
#   window (POINTER, a virtual pointer) do the same.
# Exit status 77 (skipped) without sway or when not run as root.
set -euo pipefail

binary=$1
host=$2
probe=$3
pointer=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/vekta-sway.XXXXXX")
bus=""
display=""
user_command() {
    cmd=(setpriv --reuid="$uid" --regid="$gid" --clear-groups
        env -i HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg" XDG_CONFIG_HOME="$work/config"
        PATH=/usr/bin:/bin DBUS_SESSION_BUS_ADDRESS="$bus" DISPLAY="$display"
        WAYLAND_DISPLAY=wayland-1 NO_AT_BRIDGE=1 GTK_A11Y=none)
}
# shellcheck source-path=SCRIPTDIR source=compositor_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/compositor_session.sh"
skip_without sway Xwayland waybar grim swaymsg wtype xwininfo convert setpriv dbus-daemon gdbus
session_as_nobody
binary=$(clock_for_nobody "$binary")
# The tray host needs the module it imports.
for_nobody "$probe" "$pointer" "$host" "$(dirname "$host")/bus_service.py"
probe=$work/bin/${probe##*/}
pointer=$work/bin/${pointer##*/}
host=$work/bin/${host##*/}

start_bus bus "$work/xdg"
start_sway
# Pointer input: one virtual pointer for the whole test (POINTER).
start_input "$pointer" "$work/home/pointer.log"
# The compositor's idle notices, as the clock's Wayland idle source gets them.
spawn "$work/probe.log" "$probe"
wait_for 5 grep -qs '^protocol ' "$work/probe.log" || fail "sway's idle notices did not answer"
inputs() { grep -c '^input' "$work/probe.log" || true; }
sleep 2 # the seat turns idle a second after the last input
quiet=$(inputs)
sleep 2
(($(inputs) == quiet)) || fail "input was reported while nobody typed"
as_user wtype a
more_inputs() { (($(inputs) > quiet)); }
wait_for 3 more_inputs || fail "a key typed was not reported as input"
echo "ok: sway's idle notices ($(sed -n 's/^protocol //p' "$work/probe.log")) report a key, and nothing while idle"

sway_ipc() { as_user SWAYSOCK="$(echo "$work"/xdg/sway-ipc.*.sock)" swaymsg "$@" 2>/dev/null; }

spawn "$work/clock.log" QT_QPA_PLATFORM=xcb "$binary"
clock=$!

# The tray: the item with its menu, read the way waybar reads it.
menu_exported() { as_user "$host" layout 2>/dev/null | grep -q '^Standby-Modus|'; }
wait_for 15 menu_exported || fail "the icon's menu did not reach waybar's tray"
echo "ok: the icon is in waybar's tray with its menu"

wait_for 10 clock_window Form2 >/dev/null || fail "no clock window"

# Drags on the clock's panel (right of the round button). sway ignores the
# clock's own moves: in the first drag the clock finds that out and hands
# the rest of the drag over to sway; later drags go to sway from the press
# on and move the clock by exactly the pointer's travel.
clock_place() { clock_window Form2 | sed -n 's/.* [0-9]*x[0-9]*+\(-\?[0-9]*\)+\(-\?[0-9]*\)$/\1 \2/p'; }
send move -5000 -5000
pointer_x=0
pointer_y=0
pointer_to() { # X Y
    send move $(($1 - pointer_x)) $(($2 - pointer_y))
    pointer_x=$1
    pointer_y=$2
}
drag_panel() { # STEPS: from the panel, STEPS moves of 10,5 with the left button down
    local i
    read -r x y < <(clock_place)
    pointer_to $((x + 60)) $((y + 25))
    send button 272 press
    # sway's own move starts where the pointer is when it takes the drag
    # over (the clock asks for it at the press); moves before that are not
    # the window's. A hand rests as long on a busy machine.
    sleep 0.3
    for ((i = 0; i < $1; i++)); do
        pointer_to $((pointer_x + 10)) $((pointer_y + 5))
        sleep 0.1
    done
    send button 272 release
}
read -r x0 y0 < <(clock_place)
drag_panel 10
moved_on() { read -r x y < <(clock_place) && ((x > x0 && x <= x0 + 100 && y > y0 && y <= y0 + 50)); }
wait_for 3 moved_on ||
    fail "the first drag of 100,50 did not move the clock on from $x0,$y0: $(clock_place || true)"
read -r x1 y1 < <(clock_place)
echo "ok: in the first drag sway takes over and moves the clock by $((x1 - x0)),$((y1 - y0))"
drag_panel 6
at() { [[ $(clock_place) == "$1 $2" ]]; }
wait_for 3 at $((x1 + 60)) $((y1 + 30)) ||
    fail "a later drag of 60,30 from $x1,$y1 moved the clock to $(clock_place || true)"
echo "ok: a later drag moves the clock by the pointer's travel through sway"

as_user "$host" click Standby-Modus || fail "the menu entry could not be clicked"
wait_for 10 clock_window Form5 >/dev/null || fail "Standby-Modus from waybar's tray opened no standby screen"
# Whether a node of sway's tree meets CONDITION, a Python test of the node n.
sway_node() { # CONDITION
    sway_ipc -t get_tree | python3 -c '
import json, sys
def walk(n):
    if '"$1"':
        sys.exit(0)
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))
sys.exit(1)' 2>/dev/null
}
fullscreen_in_sway() { sway_node 'n.get("name") == "Form5" and n.get("fullscreen_mode") == 1'; }
wait_for 5 fullscreen_in_sway || fail "sway does not hold the standby screen full screen"
echo "ok: the standby screen is full screen in sway"

# Black all over but the emblem and the two lines; waybar's 30 px bar above
# all black.
covered() {
    as_user grim "$work/home/shot.png" &&
        [[ $(convert "$work/home/shot.png" -crop 1280x30+0+0 +repage -format '%c' histogram:info:- |
            grep -c .) == 1 ]] &&
        convert "$work/home/shot.png" -crop 1280x30+0+0 +repage -format '%c' histogram:info:- |
        grep -q '#000000'
}
wait_for 5 covered || fail "waybar's bar shows over the standby screen"
echo "ok: the standby screen covers waybar's bar"

says() { grep -qF "vekta-dezez: nothing here holds the screen saver off" "$work/clock.log"; }
wait_for 5 says || fail "the clock did not say that nothing holds the screen saver off"
echo "ok: the clock says once that nothing holds the screen saver off"

read -r x y < <(clock_place)
[[ -n ${x:-} ]] || fail "the clock window's place is unknown"
kill -TERM "$clock"
wait_for 5 bash -c "! kill -0 $clock 2>/dev/null" || fail "the clock did not end on SIGTERM"
[[ $(stored_place) == "$((x * 15)) $((y * 15))" ]] ||
    fail "stored $(stored_place), but sway had put the clock at $x,$y"
echo "ok: the stored place is where sway put the clock ($x,$y)"

# Standby after 15 s of idle time ("SSaverTime" 0.3), then keys typed into a
# native Wayland window (zenity), where only sway sees them.
standby_after_idle 0.3
spawn "$work/clock-idle.log" QT_QPA_PLATFORM=xcb "$binary"
wait_for 10 clock_window Form2 >/dev/null || fail "no clock window on the second start"
# Large, so that it reaches well above the clock in the middle of the output.
spawn "$work/zenity.log" GDK_BACKEND=wayland zenity --info --text=typing --width=1100 --height=900
native_focused() { sway_node 'n.get("app_id") == "zenity" and n.get("focused")'; }
wait_for 5 native_focused || fail "the native window did not take the focus"
typing_keeps_standby_away "$work/clock-idle.log" as_user wtype a

# Pointer motion over the native window, which XWayland does not see: a
# click closes the standby screen, then the pointer goes from the corner
# onto the native window, away from the clock that sway floats in the middle
# of the output, and moves back and forth there in small steps. sway's focus
# follows the pointer: the native window taking it back from the clock shows
# that the pointer is over it.
send move 20 10
click() {
    send button 272 press
    send button 272 release
}
click
standby_closed() { ! clock_window Form5 >/dev/null; }
# On a busy machine sway may not yet have given the new full-screen surface
# the pointer when the first click comes; a second click is what a user
# would give, and it still has to close the screen.
if ! wait_for 3 standby_closed; then
    echo "note: the first click went elsewhere; clicking again"
    click
fi
wait_for 5 standby_closed || fail "a click did not close the standby screen"
sway_ipc '[title="^Form2$"] focus' >/dev/null
clock_focused() { sway_node 'n.get("name") == "Form2" and n.get("focused")'; }
wait_for 5 clock_focused || fail "sway did not focus the clock"
send move -5000 -5000
send move 640 200
wait_for 5 native_focused || fail "the pointer is not over the native window: it did not take the focus"
wiggle() { send move 3 2; send move 3 2; send move -3 -2; send move -3 -2; }
input_keeps_standby_away "$work/clock-idle.log" "small pointer moves over" wiggle
