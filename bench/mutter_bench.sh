#!/usr/bin/env bash
# Wake-ups of the clock at rest under XWayland in GNOME's compositor:
# headless mutter 43 on a private session bus, its idle monitor answering,
# the clock started with standby after idle time on (10 minutes) and left
# alone. Context switches of all its threads over BENCH_SECONDS.
#
#   mutter_bench.sh BINARY OUT
#
# OUT gets key=value lines (seconds, switches); nothing and status 77
# without mutter.
set -euo pipefail

binary=$(realpath "$1")
out=$2
seconds=${BENCH_SECONDS:-60}
settle=${BENCH_SETTLE:-5}

work=$(mktemp -d "${TMPDIR:-/tmp}/vekta-mutter-bench.XXXXXX")
mkdir -m 700 "$work/xdg" "$work/config"
bus=""
display=""
user_command() {
    cmd=(env -i HOME="$work" XDG_RUNTIME_DIR="$work/xdg" XDG_CONFIG_HOME="$work/config"
        PATH=/usr/bin:/bin DBUS_SESSION_BUS_ADDRESS="$bus" DISPLAY="$display"
        XAUTHORITY="$(echo "$work"/xdg/.mutter-Xwaylandauth.*)" WAYLAND_DISPLAY=vekta-mutter-bench
        NO_AT_BRIDGE=1 GTK_A11Y=none QT_QPA_PLATFORM=xcb)
}
# shellcheck source-path=SCRIPTDIR source=../tests/desktop/compositor_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/desktop/compositor_session.sh"
skip_without mutter Xwayland xwininfo ss dbus-daemon

start_bus bus "$work/xdg"
spawn "$work/mutter.log" mutter --wayland --headless --virtual-monitor 1280x1024 \
    --wayland-display=vekta-mutter-bench
mutter=$!
wait_for 15 x_display_of "$mutter" || fail "mutter did not come up with XWayland"
wait_for 15 as_user xwininfo -root >/dev/null 2>&1 || fail "XWayland does not answer"

printf '[Optionen]\nSSaver=1\nSSaverTime=10\n' >"$work/config/Vekta_Devur.conf"
spawn "$work/clock.log" "$binary"
clock=$!
sleep "$settle"
switches() {
    cat /proc/"$1"/task/*/status |
        awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { s += $2 } END { print s }'
}
s0=$(switches "$clock")
t0=$EPOCHREALTIME
sleep "$seconds"
s1=$(switches "$clock")
t1=$EPOCHREALTIME
alive "$clock" || fail "the clock ended"
{
    echo "seconds=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')"
    echo "switches=$((s1 - s0))"
} >"$out"
