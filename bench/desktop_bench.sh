#!/usr/bin/env bash
# One measurement of the desktop benchmarks, each in a private X session of
# its own (Xvfb at 96 dpi, openbox, trayer, PulseAudio; see
# scripts/desktop-session.sh), so that the X server serves one program only.
# Called by scripts/bench.sh, several at a time.
#
#   desktop_bench.sh BUILD steady KIND OUT
#       Starts KIND, waits for its first frame and BENCH_SETTLE seconds, then
#       samples /proc over BENCH_SECONDS. KIND "idle" runs no program: the X
#       server's own cost with the window manager, tray and sound server.
#   desktop_bench.sh BUILD steady-standby OUT
#       The clock with standby after 5 s of idle time: once its standby
#       screen is up (the screen black) and BENCH_SETTLE seconds more, the
#       same samples as steady, over BENCH_SECONDS.
#   desktop_bench.sh BUILD first-frame COUNT OUT KIND...
#       COUNT rounds; in each, starts every KIND once, one after the other,
#       and appends its time from exec to the first frame that shows the
#       reading to OUT.KIND. Taken in turns, so that a busier moment of the
#       machine falls on every KIND alike.
#   desktop_bench.sh BUILD callgrind KIND OUT DIR
#       Runs KIND under callgrind with the instrumentation off until its first
#       frame and BENCH_SETTLE seconds, then counts the instructions over
#       BENCH_CALLGRIND_SECONDS of real time. The profile is kept in DIR.
#   desktop_bench.sh BUILD seconds KIND OUT
#       Starts KIND, waits for its first frame and BENCH_SETTLE seconds, then
#       for BENCH_SECONDS notes the wall-clock instant of every new picture
#       of its reading, to the millisecond.
#   desktop_bench.sh BUILD standby-memory SCREEN OUT
#       On the clock, on a screen of SCREEN (WIDTHxHEIGHTxDEPTH): resident
#       memory at rest, after the standby screen has been opened and closed
#       (a double click on the tray icon, a key) once and ten times, and
#       while it is up.
#   desktop_bench.sh BUILD menu-memory SCREEN OUT
#       The same, with the tray menu opened and closed once first: resident
#       memory at rest, after the menu (the first text the program draws),
#       and after ten standby screens since.
#   desktop_bench.sh BUILD full-screen-memory SCREEN OUT
#       The same screen with the minimal Qt clock full screen: its resident
#       memory.
#   desktop_bench.sh BUILD latency COUNT OUT
#       On the clock: COUNT clicks on the round button, COUNT double clicks on
#       the tray icon, COUNT alarms, COUNT idle standbys (a limit of 5 s,
#       after a pointer move or a key); the milliseconds of each.
#
# KIND is clock (the program), minqt (bench/minimal_qt_clock), minqt-full
# (the same full screen) or xclock
# (xclock -digital -update 1). OUT gets key=value lines.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
mode=$2
shift 2
probe=$build/bench/bench_probe
settle=${BENCH_SETTLE:-5}
libfaketime=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1

# shellcheck source-path=SCRIPTDIR source=../scripts/desktop-session.sh
source "$here/../scripts/desktop-session.sh"
# shellcheck source-path=SCRIPTDIR source=proc_counts.sh
source "$here/proc_counts.sh"

# The program of a KIND: its command, its window title and the part of its
# window that shows the reading (x y width height; 0 0 0 0 the whole window).
# For the clock that is the glyph row right of the round button.
program_of() {
    case $1 in
    clock) cmd=("$build/vekta-dezez") title=Form2 region=(36 3 120 33) ;;
    minqt) cmd=("$build/bench/minimal_qt_clock") title=minimal_qt_clock region=(0 0 0 0) ;;
    minqt-full) cmd=("$build/bench/minimal_qt_clock" --full-screen) title=minimal_qt_clock region=(0 0 0 0) ;;
    xclock) cmd=(xclock -digital -update 1) title=xclock region=(0 0 0 0) ;;
    idle) cmd=() title="" region=() ;;
    *)
        echo "desktop_bench: unknown program $1" >&2
        exit 2
        ;;
    esac
}

# The clock's settings with the alarm and idle standby on: the alarm at
# ALARMTIME, standby after ten idle minutes.
seed_settings() { # ALARMTIME
    cat >"$XDG_CONFIG_HOME/Vekta_Devur.conf" <<EOF
[Optionen]
Alarm=1
Alarmzeit=$1
SSaver=1
SSaverTime=10
EOF
}

# Idle standby after "SSaverTime" 0.1: 50 ticks, 5 s.
seed_idle_settings() {
    printf '[Optionen]\nSSaver=1\nSSaverTime=0.1\n' >"$XDG_CONFIG_HOME/Vekta_Devur.conf"
}

# An alarm time of day twelve hours from now: far away all through the run.
far_alarm() { date -d '+12 hours' +%H:%M:00; }

session_up() {
    # shellcheck disable=SC2119 # no options: window manager, tray and sound
    desktop_session_start
    # The pointer rests away from every window, as on a desk nobody touches.
    xdotool mousemove 1000 100
}

# Starts the program of the current KIND, with WRAPPER... in front of it,
# through the probe, which becomes the wrapper in place, so that $pid is the
# program's own PID (valgrind and env run the program in that process); waits
# until its first frame is on the screen. The time lands in $first_frame.
launch() { # WAIT-SECONDS WRAPPER...
    local secs=$1 ff
    shift
    ff=$(mktemp -u "$DESKTOP_SESSION_DIR/first-frame.XXXXXX")
    desktop_session_spawn "$kind" "$probe" first-frame "$ff" "$title" "${region[@]}" -- "$@" "${cmd[@]}"
    pid=$DESKTOP_SESSION_LAST_PID
    if ! desktop_session_wait_for "the first frame of $kind" "$secs" "$pid" test -s "$ff"; then
        tail -n 20 "$DESKTOP_SESSION_DIR/$kind.log" >&2 || true
        exit 1
    fi
    first_frame=$(<"$ff")
    if [[ $first_frame == timeout ]]; then
        echo "desktop_bench: $kind showed no reading" >&2
        exit 1
    fi
}

# utime+stime of all threads, in clock ticks (field 14 and 15 of stat; the
# command name in field 2 may hold blanks, so the fields are counted after it).
cpu_ticks() { # PID
    local s
    read -r s <"/proc/$1/stat"
    s=${s##*) }
    # shellcheck disable=SC2086 # split into the fields
    set -- $s
    echo $((${12} + ${13}))
}

# Time on the CPU of all live threads in nanoseconds (schedstat), finer than
# the 10 ms ticks of cpu_ticks.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { printf "%d\n", s }'; }

status_kb() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }

# Memory of the program's own, in kB: the pages no other process could share
# (heap, stacks, pictures), without the pages of libraries and fonts read
# from files, which the kernel can drop and read again.
private_kb() { awk '$1 == "Anonymous:" { print $2 }' "/proc/$1/smaps_rollup"; }

# The session's X server: the first daemon the session library started.
xserver_pid() {
    [[ ${_ds_names[0]} == Xvfb ]] || return 1
    echo "${_ds_pids[0]}"
}

now() { echo "$EPOCHREALTIME"; }

run_steady() { # KIND OUT [standby]
    kind=$1
    local out=$2 standby=${3:-} xpid t0 t1
    program_of "$kind"
    session_up
    xpid=$(xserver_pid)
    first_frame=""
    pid=""
    if [[ $kind != idle ]]; then
        if [[ -n $standby ]]; then
            seed_idle_settings
        elif [[ $kind == clock ]]; then
            seed_settings "$(far_alarm)"
        fi
        launch 60
    fi
    if [[ -n $standby ]]; then
        # Standby after 5 s of idle time: the screen turns black.
        "$probe" black-screen "$(($(date +%s%3N)))" 20 >/dev/null ||
            { echo "desktop_bench: no standby screen" >&2; exit 1; }
    fi
    sleep "$settle"
    local c0 n0 s0 v0 m0 x0 xn0
    t0=$(now)
    x0=$(cpu_ticks "$xpid") xn0=$(cpu_ns "$xpid")
    if [[ -n $pid ]]; then
        c0=$(cpu_ticks "$pid") n0=$(cpu_ns "$pid") s0=$(switches all /proc/"$pid"/task/*/status)
        v0=$(switches voluntary /proc/"$pid"/task/*/status)
        m0=$(switches all "/proc/$pid/status")
    fi
    sleep "${BENCH_SECONDS:-60}"
    t1=$(now)
    {
        echo "seconds=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')"
        echo "xserver_ticks=$(($(cpu_ticks "$xpid") - x0))"
        echo "xserver_ns=$(($(cpu_ns "$xpid") - xn0))"
        if [[ -n $pid ]]; then
            echo "first_frame_ms=$first_frame"
            echo "cpu_ticks=$(($(cpu_ticks "$pid") - c0))"
            echo "cpu_ns=$(($(cpu_ns "$pid") - n0))"
            echo "switches=$(($(switches all /proc/"$pid"/task/*/status) - s0))"
            echo "voluntary_switches=$(($(switches voluntary /proc/"$pid"/task/*/status) - v0))"
            echo "main_switches=$(($(switches all "/proc/$pid/status") - m0))"
            local tasks=("/proc/$pid/task"/*)
            echo "threads=${#tasks[@]}"
            echo "rss_kb=$(status_kb "$pid" VmRSS)"
            echo "hwm_kb=$(status_kb "$pid" VmHWM)"
        fi
    } >"$out"
    desktop_session_stop
}

run_seconds() { # KIND OUT
    kind=$1
    local out=$2
    program_of "$kind"
    session_up
    [[ $kind == clock ]] && seed_settings "$(far_alarm)"
    launch 60
    sleep "$settle"
    "$probe" changes "$title" "${region[@]}" "${BENCH_SECONDS:-60}" >"$out"
    desktop_session_stop
}

run_first_frame() { # COUNT OUT KIND...
    local count=$1 out=$2 i k
    shift 2
    session_up
    for k in "$@"; do : >"$out.$k"; done
    for ((i = 0; i < count; i++)); do
        for k in "$@"; do
            kind=$k
            program_of "$kind"
            [[ $kind == clock ]] && seed_settings "$(far_alarm)"
            launch 60
            echo "first_frame_ms=$first_frame" >>"$out.$kind"
            desktop_session_reap "$pid" 10 || true
            sleep 0.5
        done
    done
    desktop_session_stop
}

# callgrind_control, quiet unless it fails.
control() {
    local said
    if ! said=$(callgrind_control "$@" 2>&1); then
        echo "$said" >&2
        return 1
    fi
}

run_callgrind() { # KIND OUT DIR
    kind=$1
    local out=$2 dir=$3 a b c d secs=${BENCH_CALLGRIND_SECONDS:-20}
    program_of "$kind"
    session_up
    [[ $kind == clock ]] && seed_settings "$(far_alarm)"
    launch 300 valgrind --tool=callgrind --instr-atstart=no \
        "--callgrind-out-file=$dir/$kind.%p"
    sleep "$settle"
    # Each control command takes a few hundred milliseconds to reach the
    # program; the window is taken between the middles of the two.
    a=$(now)
    control -i on "$pid"
    b=$(now)
    sleep "$secs"
    c=$(now)
    control -d "$pid"
    d=$(now)
    local dump="$dir/$kind.$pid.1"
    desktop_session_wait_for "the callgrind dump of $kind" 30 "$pid" test -s "$dump"
    mv "$dump" "$dir/$kind.callgrind"
    {
        echo "seconds=$(awk -v a="$a" -v b="$b" -v c="$c" -v d="$d" 'BEGIN { printf "%.3f", (c + d) / 2 - (a + b) / 2 }')"
        echo "control_ms=$(awk -v a="$a" -v b="$b" -v c="$c" -v d="$d" 'BEGIN { printf "%.0f", (b - a + d - c) * 500 }')"
        echo "ir=$(awk '/^totals:/ { print $2 }' "$dir/$kind.callgrind")"
    } >"$out"
    desktop_session_stop
    rm -f "$dir/$kind.$pid"
}

run_latency() { # COUNT OUT
    kind=clock
    local count=$1 out=$2 i line
    program_of clock
    session_up
    seed_settings "$(far_alarm)"
    : >"$out"

    # The wall clock stands still at 15:21:33, so the reading changes only
    # when the click changes it; the timers run at their real rate.
    launch 60 env "LD_PRELOAD=$libfaketime" "FAKETIME=2010-11-29 15:21:33" FAKETIME_DONT_FAKE_MONOTONIC=1
    sleep 2
    # The round button spans 3..33 px of the window in both directions.
    "$probe" click Form2 18 18 "${region[@]}" "$count" | sed 's/^/click_ms=/' >>"$out" ||
        echo "desktop_bench: the clicks on the round button failed" >&2
    "$probe" tray-standby vekta-dezez "$count" | sed 's/^/tray_ms=/' >>"$out" ||
        echo "desktop_bench: the double clicks on the tray icon failed" >&2
    desktop_session_reap "$pid" 10 || true

    # The alarm: the wall clock is set back so that 07:00:00 falls on a
    # whole real second a few seconds ahead, the alarm time is 07:00:00.
    local fake_alarm due
    fake_alarm=$(date -d '2010-11-29 07:00:00' +%s)
    for ((i = 0; i < count; i++)); do
        due=$((${EPOCHREALTIME%.*} + 8))
        seed_settings 07:00:00
        launch 60 env "LD_PRELOAD=$libfaketime" "FAKETIME=$((fake_alarm - due))" FAKETIME_DONT_FAKE_MONOTONIC=1
        if ((${EPOCHREALTIME%.*} >= due)); then
            echo "desktop_bench: the clock came up after its alarm second; this alarm is not counted" >&2
        else
            line=$("$probe" black-screen "${due}000" 20) || true
            echo "alarm_ms=$line" >>"$out"
            sleep 0.3
            xdotool key shift
        fi
        desktop_session_reap "$pid" 10 || true
        sleep 0.5
    done

    seed_idle_settings
    launch 60
    "$probe" idle-standby "$count" | sed 's/^/idle_ms=/' >>"$out" ||
        echo "desktop_bench: the idle standbys failed" >&2
    desktop_session_reap "$pid" 10 || true
    desktop_session_stop
}

# With BENCH_SMAPS_DIR set, keeps the program's memory map with the pages of
# each mapping as smaps.NAME there, for a look at where memory went.
keep_smaps() {
    [[ -n ${BENCH_SMAPS_DIR:-} ]] || return 0
    mkdir -p "$BENCH_SMAPS_DIR"
    cat "/proc/$pid/smaps" >"$BENCH_SMAPS_DIR/smaps.$1"
}

# The clock alone on a screen of SCREEN (WIDTHxHEIGHTxDEPTH), settled.
clock_on_screen() { # SCREEN
    kind=clock
    program_of clock
    export DESKTOP_SESSION_SCREEN=$1
    session_up
    seed_settings "$(far_alarm)"
    launch 60
    sleep "$settle"
}

# NAME_kb and NAME_private_kb of the clock now.
memory_now() { # NAME
    echo "$1_kb=$(status_kb "$pid" VmRSS)"
    echo "$1_private_kb=$(private_kb "$pid")"
    keep_smaps "$1"
}

run_standby_memory() { # SCREEN OUT
    local out=$2
    clock_on_screen "$1"
    {
        memory_now rest
        "$probe" tray-standby vekta-dezez 1 >/dev/null
        sleep 1
        memory_now once
        "$probe" tray-standby vekta-dezez 9 >/dev/null
        sleep 2
        memory_now ten
        # Once more, measured while the screen is up.
        "$probe" tray-standby vekta-dezez 1 4000 >/dev/null &
        local holder=$!
        sleep 3
        echo "up_kb=$(status_kb "$pid" VmRSS)"
        wait "$holder"
    } >"$out"
    desktop_session_stop
    unset DESKTOP_SESSION_SCREEN
}

run_menu_memory() { # SCREEN OUT
    local out=$2
    clock_on_screen "$1"
    {
        memory_now rest
        "$probe" tray-menu vekta-dezez
        sleep 1
        memory_now menu
        "$probe" tray-standby vekta-dezez 10 >/dev/null
        sleep 2
        memory_now ten
    } >"$out"
    desktop_session_stop
    unset DESKTOP_SESSION_SCREEN
}

# The minimal Qt clock as one full-screen window, for the memory a
# full-screen Qt window takes at the least.
run_full_screen_memory() { # SCREEN OUT
    kind=minqt-full
    local out=$2
    program_of minqt-full
    export DESKTOP_SESSION_SCREEN=$1
    session_up
    launch 60
    sleep "$settle"
    echo "up_kb=$(status_kb "$pid" VmRSS)" >"$out"
    desktop_session_stop
    unset DESKTOP_SESSION_SCREEN
}

case $mode in
steady) run_steady "$@" ;;
steady-standby) run_steady clock "$1" standby ;;
standby-memory) run_standby_memory "$@" ;;
menu-memory) run_menu_memory "$@" ;;
full-screen-memory) run_full_screen_memory "$@" ;;
seconds) run_seconds "$@" ;;
first-frame) run_first_frame "$@" ;;
callgrind) run_callgrind "$@" ;;
latency) run_latency "$@" ;;
*)
    echo "desktop_bench: unknown measurement $mode" >&2
    exit 2
    ;;
esac
