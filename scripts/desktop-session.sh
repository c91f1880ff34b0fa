# shellcheck shell=bash
# A private X desktop for running and testing the clock: Xvfb, optionally the
# openbox window manager, a trayer notification area and a PulseAudio server
# with a null sink. Source this file, then:
#
#   desktop_session_start [--no-wm] [--no-tray] [--no-audio]
#       Brings the session up in a fresh temporary directory and exports
#       DISPLAY, XDG_RUNTIME_DIR, XDG_CONFIG_HOME, QT_QPA_PLATFORM,
#       DBUS_SESSION_BUS_ADDRESS and (with audio) PULSE_SERVER.
#       Sets DESKTOP_SESSION_DIR and DESKTOP_SESSION_DISPLAY (the number).
#       Without a window manager there can be no tray (trayer needs one).
#   desktop_session_spawn [--tty] NAME COMMAND...
#       Starts a program inside the session; its PID is left in
#       DESKTOP_SESSION_LAST_PID. It is ended before the session's own daemons.
#       Its output goes to NAME.log in the session directory, or with --tty to
#       the caller's stdout and stderr.
#   desktop_session_reap PID [SECONDS]
#       SIGTERM to a process started here, wait for it with a deadline
#       (SIGKILL after it), and forget it. Returns the process's exit status.
#   desktop_session_wait PID
#       Waits until a process started here ends by itself (Ctrl-C still ends
#       the session), and forgets it. Returns the process's exit status.
#   desktop_session_wait_for DESCRIPTION SECONDS PID COMMAND...
#       Runs COMMAND every 20 ms until it succeeds; fails after SECONDS or as
#       soon as process PID has ended, with a message naming DESCRIPTION.
#   desktop_session_stop
#       Ends everything started here, newest first, and removes the directory.
#       Safe to call more than once. Returns non-zero if a process survived.
#
# Starting the session installs traps on EXIT, INT, TERM and HUP (replacing
# the caller's) that run desktop_session_stop, so nothing is left behind when
# the caller ends, fails or is interrupted. Each step waits for the previous one on wall-clock
# deadlines; a step that does not come up fails the start with the daemon's
# log on stderr. Set DESKTOP_SESSION_KEEP=1 to keep the directory for reading
# the logs after teardown.

_ds_pids=()     # PIDs in start order
_ds_names=()    # their names, same order
_ds_dir=""
_ds_until=0

_ds_log() { printf 'desktop-session: %s\n' "$*" >&2; }

# Wall-clock deadlines in milliseconds, from bash's own clock (no fork).
_ds_now_ms() {
    local t=${EPOCHREALTIME/[.,]/}
    _ds_now=$((t / 1000))
}
_ds_deadline_in() { # SECONDS (may be fractional like 2.5)
    _ds_now_ms
    local whole=${1%.*} frac=0
    [[ $1 == *.* ]] && frac=${1#*.}
    frac=${frac}000
    _ds_until=$((_ds_now + whole * 1000 + 10#${frac:0:3}))
}
_ds_before_deadline() {
    _ds_now_ms
    ((_ds_now < _ds_until))
}

# True while PID runs; a zombie (ended, not yet waited for) counts as ended.
_ds_running() {
    local stat
    { read -r stat < "/proc/$1/stat"; } 2>/dev/null || return 1
    stat=${stat##*) }
    [[ ${stat%% *} != Z ]]
}

# Polls COMMAND... every 20 ms until it succeeds (each probe is bounded by
# `timeout`, so a server that hangs cannot stall the wait). Fails when the deadline
# passes or when the process PID (the daemon being waited for) has ended.
_ds_wait_for() { # DESCRIPTION SECONDS PID COMMAND...
    local what=$1 secs=$2 pid=$3
    shift 3
    _ds_deadline_in "$secs"
    while :; do
        if "$@"; then return 0; fi
        if ! _ds_running "$pid"; then
            _ds_log "gave up waiting for $what: the process ended"
            return 1
        fi
        if ! _ds_before_deadline; then
            _ds_log "gave up waiting for $what after ${secs}s"
            return 1
        fi
        sleep 0.02
    done
}

# Starts a daemon in the background so that $! is the daemon itself. Without
# job control it gets a session of its own (setsid execs in place here), so
# a Ctrl-C in the terminal reaches only the calling script, which then ends
# everything in order; the X server in particular must outlive its clients.
_ds_launch() { # [--tty] NAME COMMAND...
    local log=""
    if [[ $1 == --tty ]]; then
        shift
    else
        log="$_ds_dir/$1.log"
    fi
    local name=$1 detach=(setsid)
    shift
    [[ $- == *m* ]] && detach=()
    if [[ -n $log ]]; then
        "${detach[@]}" "$@" </dev/null >>"$log" 2>&1 &
    else
        "${detach[@]}" "$@" </dev/null &
    fi
    _ds_pids+=("$!")
    _ds_names+=("$name")
    DESKTOP_SESSION_LAST_PID=$!
}

_ds_show_log() { # NAME
    local f="$_ds_dir/$1.log"
    if [[ -s $f ]]; then
        _ds_log "last lines of $1's log:"
        tail -n 15 "$f" >&2
    fi
}

_ds_has_wm_theme() {
    [[ $(timeout 5 xprop -root _OB_THEME 2>/dev/null) == *=* ]]
}

_ds_tray_owned() {
    local owner
    owner=$(timeout 5 "$_ds_dir/selection-owner" _NET_SYSTEM_TRAY_S0 2>/dev/null) || return 1
    [[ -n $owner && $owner != 0x0 ]]
}

# xwininfo prints both a relative X (0 for a reparented window) and the
# absolute one; only the absolute one says the panel has been placed.
_ds_panel_placed() {
    local info x
    info=$(timeout 5 xwininfo -name panel 2>/dev/null) || return 1
    [[ $info == *"Map State: IsViewable"* ]] || return 1
    x=$(sed -n 's/^ *Absolute upper-left X: *\(-\?[0-9]*\)$/\1/p' <<<"$info")
    [[ -n $x ]] && ((x > 0))
}

_ds_pulse_answers() {
    timeout 5 pactl info >/dev/null 2>&1
}

# No command-line tool reports the owner of an X selection, so a few lines of
# C are built for it into the session directory (gcc and libX11's headers are
# build dependencies of the project anyway).
_ds_build_selection_owner() {
    gcc -x c -O1 -o "$_ds_dir/selection-owner" - -lX11 2>"$_ds_dir/gcc.log" <<'EOF'
#include <X11/Xlib.h>
#include <stdio.h>
int main(int argc, char **argv) {
    if (argc != 2) return 2;
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) return 1;
    Window w = XGetSelectionOwner(dpy, XInternAtom(dpy, argv[1], False));
    printf("0x%lx\n", (unsigned long)w);
    XCloseDisplay(dpy);
    return 0;
}
EOF
}

_ds_on_signal() { # SIGNAL-NUMBER
    trap - EXIT INT TERM HUP
    desktop_session_stop
    exit $((128 + $1))
}

_ds_on_exit() {
    local status=$?
    trap - EXIT
    desktop_session_stop
    exit "$status"
}

desktop_session_start() {
    local wm=1 tray=1 audio=1 arg
    for arg in "$@"; do
        case $arg in
        --no-wm) wm=0 ;;
        --no-tray) tray=0 ;;
        --no-audio) audio=0 ;;
        *)
            _ds_log "unknown option: $arg"
            return 2
            ;;
        esac
    done
    if ((tray && !wm)); then
        tray=0 # trayer is never mapped without a window manager
    fi
    if [[ -n $_ds_dir ]]; then
        _ds_log "a session is already running"
        return 1
    fi

    trap '_ds_on_exit' EXIT
    trap '_ds_on_signal 2' INT
    trap '_ds_on_signal 15' TERM
    trap '_ds_on_signal 1' HUP

    _ds_dir=$(mktemp -d "${TMPDIR:-/tmp}/vekta-desktop.XXXXXX") || return 1
    mkdir -m 0700 "$_ds_dir/xdg" && mkdir "$_ds_dir/config" || return 1
    # shellcheck disable=SC2034 # read by the callers
    DESKTOP_SESSION_DIR=$_ds_dir
    export XDG_RUNTIME_DIR="$_ds_dir/xdg"
    export XDG_CONFIG_HOME="$_ds_dir/config"
    export QT_QPA_PLATFORM=xcb
    # Without this even a plain Qt window autolaunches a dbus-daemon that
    # outlives the session.
    export DBUS_SESSION_BUS_ADDRESS=disabled:
    unset WAYLAND_DISPLAY PULSE_SERVER

    # Xvfb chooses a free display number and writes it to fd 3: other X
    # servers may be running, so no number is ever guessed here.
    # DESKTOP_SESSION_SCREEN gives another size (WIDTHxHEIGHTxDEPTH).
    _ds_launch Xvfb Xvfb -displayfd 3 -screen 0 "${DESKTOP_SESSION_SCREEN:-1280x1024x24}" -dpi 96 \
        -wr -noreset -nolisten tcp 3>"$_ds_dir/display"
    local xvfb=$DESKTOP_SESSION_LAST_PID
    if ! _ds_wait_for "Xvfb's display number" 15 "$xvfb" \
        grep -q '^[0-9][0-9]*$' "$_ds_dir/display"; then
        _ds_show_log Xvfb
        desktop_session_stop
        return 1
    fi
    DESKTOP_SESSION_DISPLAY=$(<"$_ds_dir/display")
    export DISPLAY=":$DESKTOP_SESSION_DISPLAY"

    if ((wm)); then
        _ds_launch openbox openbox --sm-disable
        # openbox announces itself within ~30 ms but manages new windows only
        # once its theme is loaded; a window mapped before that may stay
        # unmapped for good.
        if ! _ds_wait_for "openbox's theme" 15 "$DESKTOP_SESSION_LAST_PID" _ds_has_wm_theme; then
            _ds_show_log openbox
            desktop_session_stop
            return 1
        fi
    fi

    if ((tray)); then
        if ! _ds_build_selection_owner; then
            _ds_log "could not build the selection-owner helper"
            cat "$_ds_dir/gcc.log" >&2
            desktop_session_stop
            return 1
        fi
        # On the bottom edge: on the top edge openbox keeps new windows out
        # of the panel's strut, and a window asking for 0,0 lands at 0,24.
        _ds_launch trayer trayer --edge bottom --align right --widthtype request \
            --height 24 --SetDockType true --SetPartialStrut true \
            --transparent false --tint 0x202020
        local trayer=$DESKTOP_SESSION_LAST_PID
        if ! _ds_wait_for "the tray selection" 15 "$trayer" _ds_tray_owned ||
            ! _ds_wait_for "trayer's panel" 15 "$trayer" _ds_panel_placed; then
            _ds_show_log trayer
            desktop_session_stop
            return 1
        fi
    fi

    if ((audio)); then
        _ds_launch pulseaudio pulseaudio -n --daemonize=no --exit-idle-time=-1 \
            --use-pid-file=no --log-target=stderr \
            -L "module-null-sink sink_name=null" \
            -L "module-native-protocol-unix auth-anonymous=1" \
            -L module-always-sink
        export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
        if ! _ds_wait_for "PulseAudio" 15 "$DESKTOP_SESSION_LAST_PID" _ds_pulse_answers; then
            _ds_show_log pulseaudio
            desktop_session_stop
            return 1
        fi
    fi
    return 0
}

desktop_session_wait_for() { # DESCRIPTION SECONDS PID COMMAND...
    _ds_wait_for "$@"
}

desktop_session_spawn() { # [--tty] NAME COMMAND...
    if [[ -z $_ds_dir ]]; then
        _ds_log "no session is running"
        return 1
    fi
    _ds_launch "$@"
}

# Sends SIGTERM, waits up to SECONDS (default 5) for the end, then SIGKILL.
# `wait` is only called once the process has ended, so it cannot block.
desktop_session_reap() { # PID [SECONDS]
    local pid=$1 secs=${2:-5} status=0
    kill -TERM "$pid" 2>/dev/null || true
    _ds_deadline_in "$secs"
    while _ds_running "$pid" && _ds_before_deadline; do sleep 0.02; done
    if _ds_running "$pid"; then
        _ds_log "PID $pid did not end within ${secs}s of SIGTERM; killing it"
        kill -KILL "$pid" 2>/dev/null || true
        _ds_deadline_in 5
        while _ds_running "$pid" && _ds_before_deadline; do sleep 0.02; done
    fi
    if ! _ds_running "$pid"; then
        wait "$pid" 2>/dev/null || status=$?
    else
        status=255 # stuck in the kernel; reported by the final check
    fi
    _ds_forget "$pid"
    return "$status"
}

# Waits, without a deadline, until a process started here ends by itself, and
# forgets it. A trapped signal (Ctrl-C) interrupts the wait and ends the
# session. Returns the process's exit status.
desktop_session_wait() { # PID
    local status=0
    wait "$1" || status=$?
    _ds_forget "$1"
    return "$status"
}

_ds_forget() { # PID
    local i
    for i in "${!_ds_pids[@]}"; do
        if [[ ${_ds_pids[$i]} == "$1" ]]; then
            unset '_ds_pids[i]' '_ds_names[i]'
        fi
    done
    _ds_pids=("${_ds_pids[@]}")
    _ds_names=("${_ds_names[@]}")
}

desktop_session_stop() {
    [[ -n $_ds_dir ]] || return 0
    local all=("${_ds_pids[@]}") names=("${_ds_names[@]}") i pid left=0
    # Newest first: the programs, then pulseaudio, trayer, openbox and the X
    # server last. If the X server went first, a Qt program would die on the
    # broken connection without running its shutdown.
    for ((i = ${#all[@]} - 1; i >= 0; i--)); do
        desktop_session_reap "${all[$i]}" 5 || true
    done
    for i in "${!all[@]}"; do
        pid=${all[$i]}
        if kill -0 "$pid" 2>/dev/null; then
            _ds_log "${names[$i]} (PID $pid) is still running"
            left=1
        fi
    done
    # An X server that had to be killed leaves its lock file and socket.
    if [[ -n ${DESKTOP_SESSION_DISPLAY:-} ]]; then
        local lock="/tmp/.X${DESKTOP_SESSION_DISPLAY}-lock" owner=""
        { read -r owner < "$lock"; } 2>/dev/null || true
        if [[ -n $owner ]] && ! kill -0 "$owner" 2>/dev/null; then
            rm -f "$lock" "/tmp/.X11-unix/X${DESKTOP_SESSION_DISPLAY}"
        fi
    fi
    if [[ ${DESKTOP_SESSION_KEEP:-0} == 1 ]]; then
        _ds_log "kept $_ds_dir"
    else
        rm -rf "$_ds_dir"
    fi
    _ds_dir=""
    _ds_pids=()
    _ds_names=()
    return "$left"
}
