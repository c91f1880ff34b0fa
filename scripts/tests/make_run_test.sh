#!/usr/bin/env bash
# `make run`: it builds the program and what the program needs, and no test
# or benchmark; without a display it runs the clock on a private screen and
# leaves a screenshot of that screen and a close-up of the clock, enlarged
# 4x without smoothing.
#
#   make_run_test.sh SOURCE_DIR BINARY
set -euo pipefail

source_dir=$1
binary=$2
work=$(mktemp -d)
runner=""
cleanup() {
    if [[ -n $runner ]] && kill -0 "$runner" 2>/dev/null; then
        kill -TERM "$runner"
        wait "$runner" || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# What `make run` builds, in a freshly configured build folder: the build
# command make would run, as a dry run of ninja.
cmake -S "$source_dir" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
make -s -n -C "$source_dir" run BUILD="$work/build" >"$work/make-run" 2>&1 || true
build_command=$(grep -m1 "^cmake --build" "$work/make-run") ||
    fail "make run runs no cmake --build: $(cat "$work/make-run")"
if [[ -n ${build_command:-} ]]; then
    eval "$build_command -- -n" >"$work/steps"
    grep -q 'Linking CXX executable vekta-dezez$' "$work/steps" || fail "make run does not build the program"
    if grep -E ' (tests|bench|fuzz)/' "$work/steps" >"$work/extra"; then
        fail "make run builds $(wc -l <"$work/extra") steps of tests or benchmarks, e.g. $(head -1 "$work/extra")"
    fi
fi

# The run without a display, from a copy of the program (the screenshots land
# beside it) and with a configuration folder of its own.
mkdir "$work/program" "$work/config"
cp "$binary" "$work/program/"
env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$work/config" \
    "$source_dir/scripts/run-clock.sh" "$work/program/vekta-dezez" >"$work/out" 2>&1 &
runner=$!
for _ in $(seq 600); do
    grep -q 'enlarged 4x in' "$work/out" && break
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.1
done
screen=$work/program/screen.png
closeup=$work/program/screen-clock.png
geometry=$(sed -n 's/^run-clock: the clock.s window is at \([0-9]*\),\([0-9]*\) (\([0-9]*\)x\([0-9]*\))$/\1 \2 \3 \4/p' "$work/out")
grep -qF "screenshot in $screen" "$work/out" || fail "no screenshot path printed"
grep -qF "enlarged 4x in $closeup" "$work/out" || fail "no close-up path printed"
if [[ -f $screen && -f $closeup && -n $geometry ]]; then
    read -r x y w h <<<"$geometry"
    [[ $(identify -format '%wx%h' "$screen") == 1280x1024 ]] || fail "the screenshot is not the whole screen"
    # The clock with 16 pixels around it, clipped to the screen.
    cx=$((x < 16 ? 0 : x - 16)) cy=$((y < 16 ? 0 : y - 16))
    cw=$((x + w + 16 - cx)) ch=$((y + h + 16 - cy))
    size=$(identify -format '%wx%h' "$closeup")
    [[ $size == "$((cw * 4))x$((ch * 4))" ]] || fail "the close-up is $size, not $((cw * 4))x$((ch * 4))"
    # Every pixel of the crop is a 4 x 4 block of the same colour.
    convert "$screen" -crop "${cw}x${ch}+${cx}+${cy}" +repage -scale 400% "$work/expected.png"
    differing=$(compare -metric AE "$closeup" "$work/expected.png" null: 2>&1) || true
    [[ $differing == 0 ]] || fail "the close-up differs from the clock enlarged 4x in $differing pixels"
else
    fail "no screenshots; run-clock said: $(cat "$work/out")"
fi

kill -TERM "$runner"
wait "$runner" || true
runner=""

# Ctrl-C on the terminal is how `make run` is ended: make must see a normal
# end, not an interruption or a failure of its recipe.
printf 'run:\n\t@%s %s\n' "$source_dir/scripts/run-clock.sh" "$work/program/vekta-dezez" \
    >"$work/Makefile"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$work/config" \
    "$source_dir/scripts/tests/ctrl_c_in_terminal.py" 60 'enlarged 4x in' \
    make -f "$work/Makefile" run >"$work/terminal" 2>&1 || status=$?
((status == 0)) || fail "Ctrl-C ended make run with status $status: $(cat "$work/terminal")"
if grep -q '\*\*\*' "$work/terminal"; then
    fail "make reported an error on Ctrl-C: $(grep '\*\*\*' "$work/terminal")"
fi

if ((failures)); then
    exit 1
fi
echo "make run builds the program alone, leaves both screenshots and ends cleanly on Ctrl-C"
