#!/usr/bin/env bash
# The clock as the first and only client of a fresh X server that resets
# when its last client leaves (no -noreset, as under xinit, a kiosk session
# or xvfb-run), on a busy machine: two busy loops run, as at log-in. Each of
# 20 starts must bring the clock up; none may end at once.
#
#   first_client_test.sh BINARY [STARTS]
set -uo pipefail

binary=$1
starts=${2:-20}
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

for _ in 1 2; do
    (while :; do :; done) &
    pids+=($!)
done

display=60
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do
    display=$((display + 1))
done

failures=0
for ((run = 1; run <= starts; run++)); do
    Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do
        [[ -S /tmp/.X11-unix/X$display ]] && break
        sleep 0.05
    done
    env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
        XDG_RUNTIME_DIR="$work" DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
        DBUS_SESSION_BUS_ADDRESS=disabled: PULSE_SERVER="unix:$work/no-pulse" \
        "$binary" >"$work/clock.log" 2>&1 &
    clock=$!
    # Up for two seconds: it came through the start.
    sleep 2
    if kill -0 "$clock" 2>/dev/null; then
        kill -TERM "$clock"
        wait "$clock" 2>/dev/null
    else
        wait "$clock"
        status=$?
        failures=$((failures + 1))
        echo "start $run ended at once with status $status:"
        sed 's/^/    /' "$work/clock.log"
    fi
    kill -TERM "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
done

echo "$failures of $starts starts as the first client ended at once"
((failures == 0))
