#!/usr/bin/env bash
# Starts the clock (`make run`).
#
#   run-clock.sh BINARY
#
# On a Wayland desktop the clock runs under XWayland, because it places its
# window itself and needs the X11 tray protocol. On an X desktop it just runs.
# With no desktop at all (a console or an SSH login) it brings up a private
# X session with a window manager, a tray and a sound server, runs the clock
# there, writes a screenshot of that screen to screen.png next to BINARY once
# the clock's window is up, with a crop around the clock enlarged 4x beside it
# (screen-clock.png), and runs until Ctrl-C; then it ends everything it
# started.
set -euo pipefail

# Ctrl-C is how the clock is stopped here. A terminal sends it to its whole
# foreground process group, so `make run` would take it as its own
# interruption and report an error. Started from a terminal, the script runs
# itself again as a job of its own (job control puts it in its own process
# group and gives it the terminal), where Ctrl-C reaches only the clock and
# what was started for it; the end by Ctrl-C is then a normal end.
if [[ -t 0 && -z ${_VEKTA_RUN_CLOCK_JOB:-} ]]; then
    set -m
    status=0
    _VEKTA_RUN_CLOCK_JOB=1 "${BASH_SOURCE[0]}" "$@" || status=$?
    if ((status == 130)); then
        status=0
    fi
    exit "$status"
fi
unset _VEKTA_RUN_CLOCK_JOB

if (($# != 1)); then
    echo "usage: $0 BINARY" >&2
    exit 2
fi
binary=$1
if [[ ! -x $binary ]]; then
    echo "run-clock: $binary is not an executable file" >&2
    exit 1
fi

if [[ -n ${WAYLAND_DISPLAY:-} ]]; then
    if [[ -z ${DISPLAY:-} ]]; then
        echo "run-clock: WAYLAND_DISPLAY is set but DISPLAY is not; the clock needs XWayland" >&2
        exit 1
    fi
    QT_QPA_PLATFORM=xcb exec "$binary"
fi
if [[ -n ${DISPLAY:-} ]]; then
    exec "$binary"
fi

# The private session gets a throw-away XDG_CONFIG_HOME for its daemons, but
# the clock itself keeps the user's own configuration directory: the clock
# stores its position and options there, so it comes back where it was left,
# exactly as it would on the user's desktop.
user_config_set=0
user_config=""
if [[ -n ${XDG_CONFIG_HOME+set} ]]; then
    user_config_set=1
    user_config=$XDG_CONFIG_HOME
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=desktop-session.sh
source "$here/desktop-session.sh"

# shellcheck disable=SC2119 # no options: window manager, tray and sound
desktop_session_start
if ((user_config_set)); then
    clock_env=(env "XDG_CONFIG_HOME=$user_config")
else
    clock_env=(env -u XDG_CONFIG_HOME)
fi
desktop_session_spawn --tty vekta-dezez "${clock_env[@]}" "$binary"
clock=$DESKTOP_SESSION_LAST_PID
echo "run-clock: no desktop found; the clock runs on the private display $DISPLAY" \
    "(Xvfb 1280x1024, openbox, trayer, PulseAudio). Ctrl-C ends it."

# The clock's window ("Form2") once it is mapped.
# shellcheck disable=SC2317 # called through desktop_session_wait_for
find_clock_window() {
    window=$(timeout 5 xdotool search --all --onlyvisible --pid "$clock" --name '^Form2$' \
        2>/dev/null) || return 1
    window=${window%%$'\n'*}
    [[ -n $window ]]
}

# A screenshot in which the window has painted itself: it is black with
# blue glyphs, the root of this server white. Clipped to the screen, since the
# window may hang out over an edge.
# shellcheck disable=SC2317 # called through desktop_session_wait_for
screen_shows_clock() {
    local mean
    timeout 5 import -window root "$shot" || return 1
    mean=$(convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -format '%[fx:mean]' info: \
        2>/dev/null) || return 1
    awk -v m="$mean" 'BEGIN { exit !(m < 0.5) }'
}

window=""
shot="$DESKTOP_SESSION_DIR/screen.png"
if desktop_session_wait_for "the clock's window" 20 "$clock" find_clock_window; then
    geometry=$(timeout 5 xwininfo -id "$window")
    x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$geometry")
    y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$geometry")
    w=$(sed -n 's/^ *Width: *//p' <<<"$geometry")
    h=$(sed -n 's/^ *Height: *//p' <<<"$geometry")
    echo "run-clock: the clock's window is at $x,$y (${w}x${h})"
    screenshot="$(cd "$(dirname "$binary")" && pwd)/screen.png"
    if desktop_session_wait_for "the clock's first frame" 5 "$clock" screen_shows_clock &&
        cp "$shot" "$screenshot"; then
        echo "run-clock: screenshot in $screenshot"
        # The clock is small on the whole screen: a crop around it with a
        # margin, each pixel enlarged to 4 x 4 (no smoothing), clipped to the
        # screen.
        closeup=${screenshot%.png}-clock.png
        margin=16
        cx=$((x - margin < 0 ? 0 : x - margin))
        cy=$((y - margin < 0 ? 0 : y - margin))
        cw=$((x + w + margin - cx))
        ch=$((y + h + margin - cy))
        if convert "$screenshot" -crop "${cw}x${ch}+${cx}+${cy}" +repage -scale 400% "$closeup"; then
            echo "run-clock: the clock enlarged 4x in $closeup"
        fi
    fi
fi

# Until the clock ends by itself (its "Beenden" command) or Ctrl-C arrives;
# the session's traps end the rest.
status=0
desktop_session_wait "$clock" || status=$?
desktop_session_stop || true
exit "$status"
