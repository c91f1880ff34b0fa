#!/usr/bin/env bash
# The clock in GNOME's compositor: headless mutter 43 with XWayland on a
# private session bus, input through org.gnome.Mutter.RemoteDesktop, and a
# StatusNotifierItem host of the tests' own that behaves like GNOME's
# AppIndicator extension.
#
#   mutter_session_test.sh BINARY SNI_HOST MUTTER_INPUT BUS_IDLE_PROBE
#
# Checks, watched from outside:
# - mutter's idle time over D-Bus reaches the clock's source for it
#   (BUS_IDLE_PROBE): nothing new while nobody types, a key typed is seen;
# - mutter honours the clock's placement, and a drag moves it by exactly the
#   pointer's travel;
# - "Standby-Modus" from the host's menu opens the standby screen full screen
#   (_NET_WM_STATE_FULLSCREEN, the whole output); Shift closes it;
# - nothing answers there to hold the screen saver off, and the clock says so;
# - the place stored at the end is the one the window has;
# - with standby after idle time on, keys typed into a native window (which
#   the X server does not see) keep standby away, and once they stop the
#   resting pointer brings it at the limit; small pointer moves over such a
#   window do the same.
# Exit status 77 (skipped) without mutter.
set -euo pipefail

binary=$1
host=$2
input=$3
probe=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/vekta-mutter.XXXXXX")
mkdir -m 700 "$work/xdg" "$work/config"
bus=""
display=""
user_command() {
    cmd=(env -i HOME="$work" XDG_RUNTIME_DIR="$work/xdg" XDG_CONFIG_HOME="$work/config"
        PATH=/usr/bin:/bin DBUS_SESSION_BUS_ADDRESS="$bus" DISPLAY="$display"
        XAUTHORITY="$(echo "$work"/xdg/.mutter-Xwaylandauth.*)" WAYLAND_DISPLAY=vekta-mutter
        NO_AT_BRIDGE=1 GTK_A11Y=none)
}
# shellcheck source-path=SCRIPTDIR source=compositor_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/compositor_session.sh"
skip_without mutter Xwayland xwininfo xprop ss dbus-daemon

start_bus bus "$work/xdg"

start_mutter vekta-mutter

# Input: one remote-desktop session for the whole test.
start_input "$input" "$work/input.log"

# mutter's idle time, as the clock's session-bus source reads it.
idle_reports_keys "$probe" answers "mutter's idle time" send key 0x61

spawn "$work/host.log" "$host" serve --host gnome "$work/host.log.txt"
wait_for 10 grep -q '^ready' "$work/host.log.txt" 2>/dev/null || fail "the tray host did not come up"
printf '[Position]\nX=4500\nY=3000\n' >"$work/config/Vekta_Devur.conf"
spawn "$work/clock.log" QT_QPA_PLATFORM=xcb "$binary"
clock=$!
at() { [[ $(clock_window Form2 | cut -d' ' -f2) == *"+$1+$2" ]]; }
wait_for 15 at 300 200 || fail "the clock is not at the stored 300,200: $(clock_window Form2 || true)"
echo "ok: mutter honours the stored place"

# A drag on the panel: the pointer to the corner, then onto the clock.
send move -5000 -5000
send move 350 218
send button 272 press
for _ in 1 2 3 4 5 6; do send move 10 5; done
send button 272 release
wait_for 3 at 360 230 || fail "a drag of 60,30 did not move the clock there: $(clock_window Form2 || true)"
echo "ok: a drag moves the clock by the pointer's travel"

wait_for 10 grep -q '^shown ' "$work/host.log.txt" || fail "the host did not show the icon"
as_user "$host" click Standby-Modus || fail "the menu entry could not be clicked"
wait_for 10 clock_window Form5 >/dev/null || fail "Standby-Modus opened no standby screen"
read -r screen geometry < <(clock_window Form5)
[[ $geometry == 1280x1024+0+0 ]] || fail "the standby screen covers $geometry"
as_user xprop -id "$screen" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN ||
    fail "the standby screen is not full screen in mutter's eyes"
echo "ok: the standby screen is full screen over the whole output"
says_nothing_holds_saver "$work/clock.log"
shift_closes "$screen" 0xffe1
echo "ok: Shift closes the standby screen"

kill -TERM "$clock"
wait_for 5 bash -c "! kill -0 $clock 2>/dev/null" || fail "the clock did not end on SIGTERM"
[[ $(stored_place) == "5400 3450" ]] || fail "stored $(stored_place), not the place 360,230"
echo "ok: the stored place is where the clock stands"

# Standby after 15 s of idle time ("SSaverTime" 0.3), then keys typed into a
# native Wayland window (zenity), where only mutter sees them.
clock_with_idle_standby_and_native_window "$binary"
typing_keeps_standby_away "$work/clock-idle.log" send key 0x61

# Pointer motion over the native window, which XWayland does not see: the
# pointer moved over the standby screen (an X window) restarts the idle count,
# a click closes the screen, then the pointer goes to the middle of the output
# and moves back and forth there in small steps.
send move 20 10
send button 272 press
send button 272 release
standby_closed() { ! clock_window Form5 >/dev/null; }
wait_for 5 standby_closed || fail "a click did not close the standby screen"
send move -5000 -5000
send move 640 512
wiggle() { send move 3 2; send move 3 2; send move -3 -2; send move -3 -2; }
input_keeps_standby_away "$work/clock-idle.log" "small pointer moves over" wiggle
