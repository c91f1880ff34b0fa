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

# sway refuses to run as root: its session runs as nobody, which takes root
# to arrange (status 77 otherwise). Sets uid and gid of nobody, makes the
# folders xdg, home and config of the work folder nobody's, and $work/bin the
# place for what nobody runs (for_nobody).
session_as_nobody() {
    if (($(id -u) != 0)); then
        echo "skipped: the session runs as nobody, which takes root to arrange"
        exit 77
    fi
    uid=$(id -u nobody)
    gid=$(id -g nobody)
    chmod 755 "$work"
    mkdir -m 700 "$work/xdg" "$work/home" "$work/config"
    chown "$uid:$gid" "$work/xdg" "$work/home" "$work/config"
    mkdir -m 755 "$work/bin"
}

# nobody may be unable to reach the build and source folders (a clone in a
# folder that only root can enter): FILE... are copied to $work/bin, where
# all may read and run them.
for_nobody() { # FILE...
    cp "$@" "$work/bin/"
    chmod -R a+rX "$work/bin"
}

# The clock BINARY and its sound files copied for nobody; prints the copy's
# path.
clock_for_nobody() { # BINARY
    local sounds=("$(dirname "$1")"/*.wav)
    [[ -e ${sounds[0]} ]] || sounds=()
    for_nobody "$1" "${sounds[@]}"
    echo "$work/bin/${1##*/}"
}

# True once waybar's tray (a StatusNotifierItem watcher) is on the bus.
tray_up() {
    as_user gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
        -m org.freedesktop.DBus.NameHasOwner org.kde.StatusNotifierWatcher 2>/dev/null |
        grep -q true
}

# Headless sway 1.7 with XWayland (1280x1024) and waybar as its bar and
# tray, run as nobody (session_as_nobody) on the bus $bus; returns once
# XWayland is up, its display in $display, and waybar's tray is on the bus.
# Its Wayland socket is wayland-1.
start_sway() {
    cat >"$work/waybar.json" <<EOF
{ "layer": "top", "position": "top", "height": 30, "modules-right": ["tray"] }
EOF
    cat >"$work/bar.sh" <<EOF
#!/bin/sh
exec waybar -c $work/waybar.json >$work/home/waybar.log 2>&1
EOF
    chmod 755 "$work/bar.sh"
    cat >"$work/sway.conf" <<EOF
xwayland enable
output HEADLESS-1 resolution 1280x1024 position 0 0
bar {
    swaybar_command $work/bar.sh
}
exec sh -c 'echo "\$DISPLAY" > $work/home/display'
EOF
    spawn "$work/sway.log" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        WLR_HEADLESS_OUTPUTS=1 sway -c "$work/sway.conf"
    wait_for 15 test -s "$work/home/display" || fail "sway did not come up with XWayland"
    display=$(<"$work/home/display")
    wait_for 15 tray_up || fail "waybar's tray did not come up"
}

# Headless mutter 43 with XWayland on a virtual monitor of 1280x1024, on the
# bus $bus, its Wayland socket NAME; returns once XWayland answers, its
# display in $display. X clients need mutter's XAUTHORITY,
# $XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*.
start_mutter() { # NAME
    spawn "$work/mutter.log" mutter --wayland --headless --virtual-monitor 1280x1024 \
        --wayland-display="$1"
    local pid=$!
    wait_for 15 x_display_of "$pid" || fail "mutter did not come up with XWayland"
    wait_for 15 as_user xwininfo -root >/dev/null 2>&1 || fail "XWayland does not answer"
}

# JavaScript SCRIPT evaluated in GNOME Shell (start_gnome_shell); prints its
# value.
shell() { # SCRIPT
    as_user "$shell_eval" "$1"
}

# Headless gnome-shell 43 with XWayland on a virtual monitor of 1280x1024,
# its Wayland socket NAME, Debian's AppIndicator extension as the tray and
# EVAL_EXTENSION turning on the unsafe mode that org.gnome.Shell.Eval needs
# (SHELL_EVAL calls it; see shell). HOME is $work/home. Starts the session
# bus $bus and one in the system bus's place, $system_bus: where
# /run/systemd/seats exists gnome-shell asks logind on the system bus and
# does not start when it cannot connect; nobody answers there. Returns once
# the shell answers Eval, the extension is enabled and the shell shows the
# desktop (it starts in the overview, where windows are only pictures), the
# X display in $display; X clients need mutter's XAUTHORITY. Status 77
# without the extension.
start_gnome_shell() { # NAME SHELL_EVAL EVAL_EXTENSION
    local appindicator=ubuntu-appindicators@ubuntu.com
    if [[ ! -d /usr/share/gnome-shell/extensions/$appindicator ]]; then
        echo "skipped: the AppIndicator extension is not installed"
        exit 77
    fi
    shell_eval=$2
    # gnome-shell crashed at times when it ended on SIGTERM: no core file.
    ulimit -c 0
    mkdir -m 700 "$work/system-bus"
    mkdir -p "$work/home/.local/share/gnome-shell/extensions"
    cp -r "$3" "$work/home/.local/share/gnome-shell/extensions/"
    start_bus bus "$work/xdg"
    start_bus system_bus "$work/system-bus"
    as_user gsettings set org.gnome.shell disable-user-extensions false
    as_user gsettings set org.gnome.shell enabled-extensions "['$appindicator', '$(basename "$3")']"

    spawn "$work/gnome-shell.log" gnome-shell --wayland --headless --virtual-monitor 1280x1024 \
        --wayland-display="$1"
    x_display() {
        display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\),.*/\1/p' "$work/gnome-shell.log")
        [[ -n $display ]]
    }
    wait_for 15 x_display || fail "gnome-shell did not come up with XWayland"
    wait_for 15 as_user xwininfo -root >/dev/null 2>&1 || fail "XWayland does not answer"
    unsafe() { [[ $(shell global.context.unsafe_mode 2>/dev/null) == true ]]; }
    wait_for 15 unsafe || fail "the shell does not answer Eval"
    watcher() { [[ $(shell "Main.extensionManager.lookup('$appindicator')?.state") == 1 ]]; }
    wait_for 10 watcher || fail "the AppIndicator extension is not enabled"
    desktop() { [[ $(shell 'Main.overview.hide(); Main.overview.visible') == false ]]; }
    wait_for 10 desktop || fail "the overview does not go away"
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
