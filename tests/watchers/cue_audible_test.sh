#!/usr/bin/env bash
# Plays each sound cue through the program's real player into a private
# PulseAudio null sink and records the sink's monitor. Passes when every cue
# is heard (RMS above 0.01) and heard whole: the recording carries the same
# sound energy as the file, so nothing was lost at the start or the end.
#   cue_audible_test.sh PLAY_CUE CUE_FOLDER
# Exits 77 (skipped) when the PulseAudio or sox tools are not installed.
set -euo pipefail

play_cue=$1
cue_folder=$2
rate=44100
record_seconds=6

for tool in pulseaudio pactl parec sox; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
pulse_pid=""
parec_pid=""
head_pid=""
cleanup() {
    for pid in $head_pid $parec_pid $pulse_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# A sound server of our own, reachable only through this run's runtime folder.
mkdir -m 700 "$work/xdg"
mkdir "$work/config"
export XDG_RUNTIME_DIR=$work/xdg XDG_CONFIG_HOME=$work/config HOME=$work
export DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=offscreen
unset PULSE_SERVER PULSE_RUNTIME_PATH
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=stderr \
    -L "module-null-sink sink_name=null" \
    -L "module-native-protocol-unix auth-anonymous=1" \
    -L module-always-sink 2>"$work/pulseaudio.log" &
pulse_pid=$!
for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
    echo "FAIL: the private PulseAudio server did not come up"
    cat "$work/pulseaudio.log"
    exit 1
fi

# Prints "RMS ENERGY" of a sound file as sox measures it (energy = RMS² · seconds).
measure() {
    sox "$@" -n stat 2>&1 | awk '
        /^Length \(seconds\)/ { length_s = $3 }
        /^RMS +amplitude/     { rms = $3 }
        END { printf "%f %f\n", rms, rms * rms * length_s }'
}

failures=0
for cue in 1 13 2; do
    file=$cue_folder/$cue.wav
    raw=$work/$cue.raw
    # parec is read through a fifo by head, which stops after a fixed amount
    # of sound; parec is not stopped by a signal, which would drop its tail.
    rm -f "$work/fifo"
    mkfifo "$work/fifo"
    parec --raw -d null.monitor --format=s16le --rate=$rate --channels=2 --latency-msec=200 \
        >"$work/fifo" 2>/dev/null &
    parec_pid=$!
    head -c $((rate * 4 * record_seconds)) <"$work/fifo" >"$raw" &
    head_pid=$!
    for _ in $(seq 100); do
        [ -n "$(pactl list short source-outputs)" ] && break
        sleep 0.05
    done

    timeout 30 "$play_cue" --linger 4500 "$file" >/dev/null
    wait "$head_pid"
    head_pid=""
    wait "$parec_pid" 2>/dev/null || true
    parec_pid=""

    read -r rms recorded < <(measure -t raw -r $rate -e signed -b 16 -c 2 "$raw")
    read -r _ expected < <(measure "$file")
    verdict=$(awk -v rms="$rms" -v r="$recorded" -v e="$expected" 'BEGIN {
        if (rms <= 0.01) print "silent";
        else if (r < 0.97 * e || r > 1.03 * e) print "not whole";
        else print "ok" }')
    echo "$cue.wav: RMS $rms, energy recorded $recorded of $expected: $verdict"
    [ "$verdict" = ok ] || failures=$((failures + 1))
done

if [ "$failures" -ne 0 ]; then
    echo "FAIL: $failures cue(s) not heard whole"
    exit 1
fi
echo "all cues heard whole"
