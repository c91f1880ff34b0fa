#!/usr/bin/env bash
# Wake-ups of the clock under XWayland in a Wayland compositor, started as
# the desktop tests start it (tests/desktop/compositor_session.sh): headless
# sway with waybar as its tray, run as nobody; headless mutter; headless
# GNOME Shell with its AppIndicator extension as the tray. Each on a private
# session bus, the compositor's idle notices answering.
#
#   compositor_bench.sh COMPOSITOR BINARY OUT
#
# COMPOSITOR is sway, mutter or gnome-shell. Two windows of BENCH_SECONDS,
# each after the window is up and BENCH_SETTLE seconds more:
# - rest: the clock with standby after ten idle minutes, left alone;
# - standby: the clock started again with standby after 5 s of idle time
#   ("SSaverTime" 0.1), which nobody interrupts: the compositor's idle notice
#   opens the standby screen.
# Context switches of all the clock's threads (also the voluntary ones
# alone) and of its main thread. OUT gets key=value lines: rest_seconds,
# rest_switches, rest_voluntary_switches, rest_main_switches, rest_threads
# and the same for standby.
# Nothing and status 77, with a line saying why, when the compositor or a
# tool it needs is not installed.
set -euo pipefail

compositor=$1
binary=$(realpath "$2")
out=$3
seconds=${BENCH_SECONDS:-60}
settle=${BENCH_SETTLE:-5}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
desktop=$here/../tests/desktop
wayland_name=vekta-bench-$compositor

case $compositor in
sway | mutter | gnome-shell) ;;
*)
    echo "compositor_bench: unknown compositor $compositor (sway, mutter, gnome-shell)" >&2
    exit 2
    ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/vekta-$compositor-bench.XXXXXX")
bus=""
system_bus=""
display=""
uid=""
gid=""
user_command() {
    cmd=(env -i HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg" XDG_CONFIG_HOME="$work/config"
        PATH=/usr/bin:/bin DBUS_SESSION_BUS_ADDRESS="$bus" DISPLAY="$display"
        NO_AT_BRIDGE=1 GTK_A11Y=none)
    case $compositor in
    sway) cmd=(setpriv --reuid="$uid" --regid="$gid" --clear-groups "${cmd[@]}" WAYLAND_DISPLAY=wayland-1) ;;
    mutter) cmd+=(XAUTHORITY="$(echo "$work"/xdg/.mutter-Xwaylandauth.*)" WAYLAND_DISPLAY="$wayland_name") ;;
    gnome-shell)
        cmd+=(DBUS_SYSTEM_BUS_ADDRESS="$system_bus" WAYLAND_DISPLAY="$wayland_name"
            XAUTHORITY="$(echo "$work"/xdg/.mutter-Xwaylandauth.*)")
        ;;
    esac
}
# shellcheck source-path=SCRIPTDIR source=../tests/desktop/compositor_session.sh
source "$desktop/compositor_session.sh"
# shellcheck source-path=SCRIPTDIR source=proc_counts.sh
source "$here/proc_counts.sh"

case $compositor in
sway)
    skip_without sway Xwayland waybar xwininfo setpriv dbus-daemon gdbus
    session_as_nobody
    binary=$(clock_for_nobody "$binary")
    start_bus bus "$work/xdg"
    start_sway
    ;;
mutter)
    skip_without mutter Xwayland xwininfo ss dbus-daemon python3
    mkdir -m 700 "$work/xdg" "$work/home" "$work/config"
    start_bus bus "$work/xdg"
    start_mutter "$wayland_name"
    ;;
gnome-shell)
    skip_without gnome-shell Xwayland gsettings xwininfo dbus-daemon python3
    mkdir -m 700 "$work/xdg" "$work/home" "$work/config"
    start_gnome_shell "$wayland_name" "$desktop/tools/gnome_shell_eval.py" \
        "$desktop/tools/gnome-shell-unsafe-mode@vekta.test"
    ;;
esac
if [[ $compositor != sway ]]; then
    # Pointer input through the remote desktop; the pointer rests in the
    # lower right corner, away from the clock and from the shell's hot
    # corner. (Headless sway has no pointer at all.)
    start_input "$desktop/tools/mutter_input.py" "$work/input.log"
    send move 5000 5000
fi

# A little input two seconds after each start of the clock, as from a user
# who has just started it: the seat goes idle again while the clock is
# listening. Without it GNOME's idle monitor fires the clock's idle watch at
# once (the seat has been idle since the compositor started), and once in a
# dozen runs under mutter the clock opened no standby screen at all (not
# seen again in 25 starts; the cause is not known).
input_after_start() {
    if [[ $compositor == sway ]]; then return 0; fi
    sleep 2
    send move -1 -1
    send move 1 1
}

# Waits BENCH_SETTLE seconds, then writes the clock's context switches over
# BENCH_SECONDS as NAME_seconds, NAME_switches, NAME_voluntary_switches,
# NAME_main_switches and NAME_threads.
measure() { # PID NAME
    local pid=$1 name=$2 s0 v0 m0 t0 s1 v1 m1 t1 tasks
    sleep "$settle"
    s0=$(switches all /proc/"$pid"/task/*/status)
    v0=$(switches voluntary /proc/"$pid"/task/*/status)
    m0=$(switches all "/proc/$pid/status")
    t0=$EPOCHREALTIME
    sleep "$seconds"
    s1=$(switches all /proc/"$pid"/task/*/status)
    v1=$(switches voluntary /proc/"$pid"/task/*/status)
    m1=$(switches all "/proc/$pid/status")
    t1=$EPOCHREALTIME
    alive "$pid" || fail "the clock ended"
    tasks=("/proc/$pid/task"/*)
    {
        echo "${name}_seconds=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')"
        echo "${name}_switches=$((s1 - s0))"
        echo "${name}_voluntary_switches=$((v1 - v0))"
        echo "${name}_main_switches=$((m1 - m0))"
        echo "${name}_threads=${#tasks[@]}"
    } >>"$out"
}

: >"$out"

# At rest: standby after ten idle minutes, so the idle sources are live.
standby_after_idle 10
spawn "$work/clock.log" QT_QPA_PLATFORM=xcb "$binary"
clock=$!
wait_for 15 clock_window Form2 >/dev/null || fail "no clock window"
input_after_start
measure "$clock" rest
kill -TERM "$clock"
wait_for 5 bash -c "! kill -0 $clock 2>/dev/null" || fail "the clock did not end on SIGTERM"

# The standby screen up: opened by the compositor's idle notice after 5 s.
standby_after_idle 0.1
spawn "$work/clock-standby.log" QT_QPA_PLATFORM=xcb "$binary"
clock=$!
wait_for 15 clock_window Form2 >/dev/null || fail "no clock window on the second start"
input_after_start
wait_for 30 clock_window Form5 >/dev/null || fail "no standby screen after 5 s of idle time"
measure "$clock" standby
clock_window Form5 >/dev/null || fail "the standby screen closed while nobody touched anything"
