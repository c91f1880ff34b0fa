# shellcheck shell=bash
# What the Wayland session tests share: a work folder, programs started in
# the background and ended newest first, waiting on a condition, failing
# with the logs. Source it after setting `work` (an empty folder) and
# defining `user_command`, which sets the array `cmd` to the prefix that runs
# a program in the session as it stands now (env -i ..., setpriv ...).

pids=()

# Exits with status 77 (skipped) unless every TOOL is installed.
skip_without() { # TOOL...
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "skipped: $tool is not installed"
            exit 77
        fi
    done
}

# A private bus (dbus-daemon with the session's rules) listening in the
# folder DIR; its address goes to the variable VAR.
start_bus() { # VAR DIR
    local out=$work/${2##*/}-bus.out
    spawn "$out" dbus-daemon --session --nofork --print-address=1 --address="unix:dir=$2"
    wait_for 10 grep -qs '^unix:' "$out" || fail "no bus in $2"
    printf -v "$1" '%s' "$(grep -m 1 '^unix:' "$out")"
}

# The X display ":N" on which the process PID (the compositor) listens, into
# $display; false until it listens.
x_display_of() { # PID
    display=$(ss -xlpn 2>/dev/null | grep "pid=$1," |
        sed -n 's#.* /tmp/.X11-unix/X\([0-9]*\) .*#:\1#p' | head -n 1)
    [[ -n $display ]]
}

# COMMAND... in the session, in the foreground.
as_user() {
    local cmd
    user_command
    "${cmd[@]}" "$@"
}

fail() {
    echo "FAIL: $*"
    local log
    for log in "$work"/*.log "$work"/home/*.log; do
        [[ -s $log ]] && { echo "--- ${log#"$work"/}"; tail -n 20 "$log"; }
    done
    exit 1
}

alive() { kill -0 "$1" 2>/dev/null; }

# Ends everything started here, newest first, each with a deadline.
cleanup() {
    local i pid t
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[$i]}
        kill -TERM "$pid" 2>/dev/null || continue
        for ((t = 0; t < 50; t++)); do alive "$pid" || break; sleep 0.1; done
        alive "$pid" && kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Starts COMMAND... in the session in the background, output to LOG; its
# PID, the program's own, is remembered for the end and left in $!.
spawn() { # LOG COMMAND...
    local log=$1 cmd
    shift
    user_command
    (
        exec >"$log" 2>&1
        exec "${cmd[@]}" "$@"
    ) &
    pids+=("$!")
}

# Polls COMMAND... every 100 ms for up to SECONDS.
wait_for() {
    local secs=$1 t
    shift
    for ((t = 0; t < secs * 10; t++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Input for the whole test from one HELPER, fed through a pipe: `HELPER LOG`
# reads commands on stdin and appends "ready" to LOG once it can take them,
# then "done COMMAND" after each. `send COMMAND` waits until it is done.
start_input() { # HELPER LOG
    input_log=$2
    mkfifo "$work/input"
    exec 3<>"$work/input"
    spawn "${input_log%.log}-helper.log" bash -c "exec '$1' '$input_log' <'$work/input'"
    wait_for 10 grep -qs '^ready' "$input_log" || fail "the input helper did not come up"
}

send() { # COMMAND
    local before
    before=$(grep -c '^done' "$input_log" || true)
    echo "$*" >&3
    carried_out() { (($(grep -c '^done' "$input_log") > before)); }
    wait_for 5 carried_out || fail "the input helper did not carry out: $*"
}

# The clock's X window titled TITLE: "ID WIDTHxHEIGHT+X+Y", when it is
# viewable; X, Y on the screen, also where a window manager reparented it.
clock_window() { # TITLE
    local id geometry
    read -r id geometry < <(as_user xwininfo -root -tree |
        sed -n "s/^ *\(0x[0-9a-f]*\) \"$1\": (\"vekta-dezez\".*)  *\([0-9]*x[0-9]*\)+-\?[0-9]*+-\?[0-9]*  *\(+-\?[0-9]*+-\?[0-9]*\).*/\1 \2\3/p" |
        head -n 1) || return 1
    [[ -n ${id:-} ]] && as_user xwininfo -id "$id" | grep -q IsViewable &&
        echo "$id $geometry"
}

# True once the X window ID is gone or unmapped, while the X server answers.
window_closed() { # ID
    as_user xwininfo -root >/dev/null 2>&1 &&
        ! as_user xwininfo -id "$1" 2>/dev/null | grep -q IsViewable
}

# The place stored in the settings file, "X Y" in twips.
stored_place() {
    sed -n 's/^\([XY]\)=\(.*\)$/\2/p' "$work/config/Vekta_Devur.conf" | tr '\n' ' ' | sed 's/ $//'
}

# Standby after idle time on, at "SSaverTime" TIME, in the stored settings.
standby_after_idle() { # TIME
    local conf=$work/config/Vekta_Devur.conf
    touch "$conf"
    sed -i '/^SSaver=/d; /^SSaverTime=/d' "$conf"
    if grep -q '^\[Optionen\]$' "$conf"; then
        sed -i "s/^\\[Optionen\\]\$/[Optionen]\\nSSaver=1\\nSSaverTime=$1/" "$conf"
    else
        printf '[Optionen]\nSSaver=1\nSSaverTime=%s\n' "$1" >>"$conf"
    fi
}

# Starts the clock BINARY (log $work/clock-idle.log) with standby after 15 s
# of idle time ("SSaverTime" 0.3), then a native Wayland window (zenity)
# that takes the focus: keys typed go where only the compositor sees them.
# The window is large, so that the middle of the output lies on it wherever
# the compositor places it.
clock_with_idle_standby_and_native_window() { # BINARY
    standby_after_idle 0.3
    spawn "$work/clock-idle.log" QT_QPA_PLATFORM=xcb "$1"
    wait_for 10 clock_window Form2 >/dev/null || fail "no clock window on the second start"
    spawn "$work/zenity.log" GDK_BACKEND=wayland zenity --info --text=typing --width=1100 --height=900
    # A native window focused leaves no X window active.
    native_focused() { as_user xprop -root _NET_ACTIVE_WINDOW | grep -q '# 0x0$'; }
    wait_for 5 native_focused ||
        fail "the native window did not take the focus: $(as_user xprop -root _NET_ACTIVE_WINDOW)"
}

# Runs INPUT... (a little input to a native window) every 0.7 s, 25 times,
# longer than an idle limit of 15 s: the clock whose log is LOG must open no
# standby meanwhile, and must open it within 20 s after. WHAT names the input
# in the messages ("keys typed into").
input_keeps_standby_away() { # LOG WHAT INPUT...
    local log=$1 what=$2 i
    shift 2
    for ((i = 0; i < 25; i++)); do
        "$@"
        sleep 0.7
        clock_window Form5 >/dev/null && fail "standby opened in spite of $what a native window"
    done
    echo "ok: $what a native window keep standby away"
    wait_for 20 clock_window Form5 >/dev/null || fail "the resting pointer brought no standby once the input stopped"
    ! grep -q 'no standby after idle time' "$log" ||
        fail "the clock says it cannot see input although the compositor's idle notices answer"
    echo "ok: once the input stops, the resting pointer brings standby"
}

typing_keeps_standby_away() { # LOG TYPE...
    local log=$1
    shift
    input_keeps_standby_away "$log" "keys typed into" "$@"
}

# The compositor's idle time as one of the clock's sources for it reads it
# (PROBE: bus-idle-probe, wayland-idle-probe, which print READY, a line's
# start, once they answer): it reports nothing while nobody types, and input
# once TYPE... has typed a key. WHAT names the source in the messages.
idle_reports_keys() { # PROBE READY WHAT TYPE...
    local probe=$1 ready=$2 what=$3 quiet
    shift 3
    spawn "$work/probe.log" "$probe"
    wait_for 5 grep -qs "^$ready" "$work/probe.log" || fail "$what did not answer"
    inputs() { grep -c '^input' "$work/probe.log" || true; }
    sleep 2.5
    quiet=$(inputs)
    sleep 2
    (($(inputs) == quiet)) || fail "input was reported while nobody typed"
    "$@"
    more_inputs() { (($(inputs) > quiet)); }
    wait_for 3 more_inputs || fail "a key typed was not reported as input"
    echo "ok: $what reports a key, and nothing while idle"
}

# The clock whose log is LOG said that nothing holds the screen saver off.
says_nothing_holds_saver() { # LOG
    grep -qF "vekta-dezez: nothing here holds the screen saver off" "$1" ||
        fail "the clock did not say that nothing holds the screen saver off"
    echo "ok: the clock says once that nothing holds the screen saver off"
}

# Shift, KEY for the input helper, closes the standby screen, X window ID.
shift_closes() { # ID KEY
    send key "$2"
    wait_for 5 window_closed "$1" || fail "Shift did not close the standby screen"
}
