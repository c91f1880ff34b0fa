#!/usr/bin/env bash
# The clock in KDE's compositor: KWin 5.27 on its virtual backend with
# XWayland, on a private session bus, keys through KWin's fake input, and a
# StatusNotifierItem host of the tests' own that behaves like KDE's tray
# (Plasma's own tray needs plasmashell, which is not run here).
#
#   kwin_session_test.sh BINARY SNI_HOST KWIN_INPUT IDLE_PROBE
#
# Checks, watched from outside:
# - KWin's idle notices (ext-idle-notify-v1) reach the clock's Wayland idle
#   source (IDLE_PROBE):
#   nothing while nobody types, a key typed is seen;
# - KWin honours the clock's stored place;
# - "Standby-Modus" from the host's menu opens the standby screen full screen
#   (_NET_WM_STATE_FULLSCREEN, the whole output);
# - KWin serves org.freedesktop.ScreenSaver: the clock takes a hold there
#   while the standby screen is up (KWin answers with a cookie) and gives it
#   back by that cookie once Shift has closed the screen, which KWin does
#   not refuse;
# - with standby after idle time on, keys typed into a native window (which
#   the X server does not see) keep standby away, and once they stop the
#   resting pointer brings it at the limit.
# Exit status 77 (skipped) without KWin.
set -euo pipefail

binary=$1
host=$2
input=$3
probe=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/vekta-kwin.XXXXXX")
mkdir -m 700 "$work/xdg" "$work/config"
bus=""
display=""
user_command() {
    cmd=(env -i HOME="$work" XDG_RUNTIME_DIR="$work/xdg" XDG_CONFIG_HOME="$work/config"
        PATH=/usr/bin:/bin DBUS_SESSION_BUS_ADDRESS="$bus" DISPLAY="$display"
        WAYLAND_DISPLAY=vekta-kwin)
}
# shellcheck source-path=SCRIPTDIR source=compositor_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/compositor_session.sh"
skip_without kwin_wayland Xwayland xwininfo xprop ss dbus-daemon dbus-monitor

start_bus bus "$work/xdg"

# Debian's kwin_wayland carries the file capability cap_sys_resource; where
# that is outside the bounding set (containers), starting it fails with
# "Operation not permitted". A copy carries no capability, and KWin does
# without. KWIN_WAYLAND_NO_PERMISSION_CHECKS offers the fake input to all.
cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
spawn "$work/kwin.log" KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 "$work/kwin_wayland" \
    --virtual --xwayland --width 1280 --height 1024 --socket vekta-kwin
kwin=$!
wait_for 15 x_display_of "$kwin" || fail "KWin did not come up with XWayland"
wait_for 15 as_user xwininfo -root >/dev/null 2>&1 || fail "XWayland does not answer"

start_input "$input" "$work/input.log"
# Linux input codes of the keys typed.
key_a=30
key_shift=42
idle_reports_keys "$probe" 'protocol ext-idle-notify-v1' "KWin's ext-idle-notify-v1" send key $key_a

# What the clock asks org.freedesktop.ScreenSaver, and KWin's answers.
spawn "$work/saver-calls.log" dbus-monitor --session \
    "type='method_call',interface='org.freedesktop.ScreenSaver'" \
    "type='method_return'" "type='error'"
spawn "$work/host.log" "$host" serve --host kde "$work/host.log.txt"
wait_for 10 grep -q '^ready' "$work/host.log.txt" 2>/dev/null || fail "the tray host did not come up"
printf '[Position]\nX=4500\nY=3000\n' >"$work/config/Vekta_Devur.conf"
spawn "$work/clock.log" QT_QPA_PLATFORM=xcb "$binary"
clock=$!
at() { [[ $(clock_window Form2 | cut -d' ' -f2) == *"+$1+$2" ]]; }
wait_for 15 at 300 200 || fail "the clock is not at the stored 300,200: $(clock_window Form2 || true)"
echo "ok: KWin honours the stored place"

wait_for 10 grep -q '^shown ' "$work/host.log.txt" || fail "the host did not show the icon"
as_user "$host" click Standby-Modus || fail "the menu entry could not be clicked"
wait_for 10 clock_window Form5 >/dev/null || fail "Standby-Modus opened no standby screen"
read -r screen geometry < <(clock_window Form5)
[[ $geometry == 1280x1024+0+0 ]] || fail "the standby screen covers $geometry"
as_user xprop -id "$screen" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN ||
    fail "the standby screen is not full screen in KWin's eyes"
echo "ok: the standby screen is full screen over the whole output"

# The answer to the method call MEMBER to org.freedesktop.ScreenSaver in
# dbus-monitor's log: "return VALUE" (the reply's first value) or "error".
saver_answer() { # MEMBER
    awk -v member="$1" '
        /^method call / && $0 ~ "member=" member "$" {
            match($0, /sender=[^ ]*/); caller = substr($0, RSTART + 7, RLENGTH - 7)
            match($0, / serial=[0-9]*/); serial = substr($0, RSTART + 8, RLENGTH - 8)
        }
        /^(method return|error) / && serial != "" &&
            $0 ~ "destination=" caller " " && $0 ~ "reply_serial=" serial "$" {
            if ($1 == "error") { print "error"; exit }
            getline; print "return " $2; exit
        }' "$work/saver-calls.log"
}
hold_taken() { [[ $(saver_answer Inhibit) == "return "[0-9]* ]]; }
wait_for 5 hold_taken || fail "no hold taken at KWin's org.freedesktop.ScreenSaver: $(saver_answer Inhibit)"
cookie=$(saver_answer Inhibit | cut -d' ' -f2)
! grep -qF "nothing here holds the screen saver off" "$work/clock.log" ||
    fail "the clock says that nothing holds the screen saver off"
echo "ok: KWin's org.freedesktop.ScreenSaver holds the screen saver off (cookie $cookie)"

shift_closes "$screen" $key_shift
# The clock gives a hold back without waiting for an answer; KWin answers
# only when something is wrong.
given_back() { grep -A1 'member=UnInhibit$' "$work/saver-calls.log" | grep -q "uint32 $cookie\$"; }
wait_for 5 given_back || fail "the hold (cookie $cookie) was not given back"
sleep 0.5
[[ $(saver_answer UnInhibit) != error ]] || fail "KWin refused to end the hold"
echo "ok: Shift closes the standby screen, and the hold is given back"

kill -TERM "$clock"
wait_for 5 bash -c "! kill -0 $clock 2>/dev/null" || fail "the clock did not end on SIGTERM"

# Keys typed into a native window, where only KWin sees them.
clock_with_idle_standby_and_native_window "$binary"
typing_keeps_standby_away "$work/clock-idle.log" send key $key_a
