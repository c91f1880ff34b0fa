#!/usr/bin/env bash
# Inside a private desktop (tests/desktop/with-desktop.sh): starts PROGRAM,
# clicks the round button of its clock window once while recording the null
# sink's monitor, and passes when the recording holds the mode cue. Ends every
# process it started, also when it fails.
#
#   hear_mode_cue.sh PROGRAM WORK_DIR
set -euo pipefail

program=$1
work=$2
seconds=3           # recorded after the click; the cue sounds for under 0.5 s
threshold=0.01      # RMS of the recording; silence measures 0.000000

clock=""
recorder=""
log() { echo "hear_mode_cue: $*" >&2; }

# True while PID runs; a zombie (ended, not yet waited for) counts as ended.
running() { # PID
    local stat
    { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
    stat=${stat##*) }
    [[ ${stat%% *} != Z ]]
}

# SIGTERM, then waits up to five seconds before SIGKILL. TARGET is a PID, or
# -PID for the process group led by PID; only PID itself is waited for.
end_process() { # TARGET
    local target=$1 pid=${1#-} i
    kill -TERM -- "$target" 2>/dev/null || true
    for ((i = 0; i < 250; i++)); do
        running "$pid" || break
        sleep 0.02
    done
    kill -KILL -- "$target" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
clean_up() {
    [[ -z $recorder ]] || end_process "-$recorder"
    [[ -z $clock ]] || end_process "$clock"
}
trap clean_up EXIT

# Waits up to SECONDS for COMMAND... to succeed, on wall time.
wait_for() { # SECONDS COMMAND...
    local until=$((${EPOCHREALTIME/[.,]/} + $1 * 1000000))
    shift
    until "$@"; do
        ((${EPOCHREALTIME/[.,]/} < until)) || return 1
        sleep 0.05
    done
}

"$program" >"$work/program.log" 2>&1 &
clock=$!

window=""
find_window() {
    window=$(xdotool search --all --onlyvisible --pid "$clock" --name '^Form2$' 2>/dev/null || true)
    window=${window%%$'\n'*}
    [[ -n $window ]]
}
if ! wait_for 20 find_window; then
    log "the clock window did not appear; the program's output:"
    cat "$work/program.log" >&2
    exit 1
fi
geometry=$(xwininfo -id "$window")
x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$geometry")
y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$geometry")

# The recorder is a process group of its own, so a failed run can end parec
# and head together; a good run ends by itself: head closes the pipe after
# the wanted bytes. A small latency would break the program's own playback.
bytes=$((seconds * 44100 * 2 * 2))
setsid bash -c "parec --raw -d null.monitor --format=s16le --rate=44100 --channels=2 \
    --latency-msec=200 2>'$work/parec.log' | head -c $bytes >'$work/rec.raw'" </dev/null &
recorder=$!
recording() { pactl list short source-outputs | grep -q .; }
wait_for 10 recording || { log "parec did not connect to the sink"; exit 1; }

# The round button lies 3..33 px from the window's left and top edges.
xdotool mousemove $((x + 18)) $((y + 18)) click 1

recorder_done() { ! running "$recorder"; }
if ! wait_for $((seconds + 15)) recorder_done; then
    log "the recording did not finish"
    exit 1
fi
wait "$recorder" 2>/dev/null || true
recorder=""
size=$(stat -c %s "$work/rec.raw")
((size == bytes)) || { log "recorded $size bytes instead of $bytes"; exit 1; }

sox -t raw -r 44100 -e signed-integer -b 16 -c 2 "$work/rec.raw" "$work/rec.wav"
rms=$(sox "$work/rec.wav" -n stat 2>&1 | sed -n 's/^RMS *amplitude: *//p')
log "RMS of ${seconds} s after the click: $rms (needs > $threshold)"
if ! awk -v r="$rms" -v t="$threshold" 'BEGIN { exit !(r > t) }'; then
    log "the mode cue was not heard; the program's output:"
    cat "$work/program.log" >&2
    exit 1
fi
