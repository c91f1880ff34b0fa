#!/usr/bin/env bash
# The clock as a screen reader meets it: on the private X desktop with a
# session bus of its own, whose accessibility bus (at-spi2-core) the clock
# joins, a probe reads the accessible tree over AT-SPI, presses the round
# button through it, and drives the clock's menu and the dialogs by keyboard
# (see tools/atspi_probe.py).
#
#   accessibility_session_test.sh BINARY
#
# Exit status 77 (skipped) without at-spi2-core or python3-pyatspi.
set -euo pipefail

binary=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [[ ! -x /usr/libexec/at-spi-bus-launcher ]] || ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    echo "skipped: at-spi2-core or python3-pyatspi is missing"
    exit 77
fi
# shellcheck source-path=SCRIPTDIR source=../../scripts/desktop-session.sh
source "$here/../../scripts/desktop-session.sh"

desktop_session_start --no-audio
# The session bus starts the accessibility bus when asked for it.
desktop_session_spawn bus dbus-daemon --session --nofork --print-address=1 \
    --address="unix:dir=$XDG_RUNTIME_DIR"
bus_up() { [[ -s $DESKTOP_SESSION_DIR/bus.log ]]; }
desktop_session_wait_for "the session bus" 10 "$DESKTOP_SESSION_LAST_PID" bus_up
DBUS_SESSION_BUS_ADDRESS=$(head -1 "$DESKTOP_SESSION_DIR/bus.log")
export DBUS_SESSION_BUS_ADDRESS

# Qt joins the accessibility bus only when a screen reader is said to run;
# this makes it join anyway.
desktop_session_spawn clock env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$binary"
clock=$DESKTOP_SESSION_LAST_PID

# The tray icon: a window of the program inside trayer's panel.
icon=""
find_icon() {
    icon=$(timeout 5 xwininfo -tree -name panel 2>/dev/null |
        awk '/"vekta-dezez"/ { print $1; exit }') || return 1
    [[ -n $icon ]]
}
desktop_session_wait_for "the clock's tray icon" 15 "$clock" find_icon

window=""
find_window() {
    window=$(timeout 5 xdotool search --all --onlyvisible --pid "$clock" --name '^Form2$' \
        2>/dev/null) || return 1
    window=${window%%$'\n'*}
    [[ -n $window ]]
}
desktop_session_wait_for "the clock's window" 15 "$clock" find_window

status=0
/usr/bin/python3 -B "$here/tools/atspi_probe.py" "$icon" "$window" || status=$?
if ((status)); then
    echo "the clock's log:"
    tail -n 20 "$DESKTOP_SESSION_DIR/clock.log" || true
fi
desktop_session_reap "$clock" || true
exit "$status"
