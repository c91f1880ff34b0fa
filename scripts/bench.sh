#!/usr/bin/env bash
# The benchmarks (`make bench`): the clock's cost while nothing happens, side
# by side with xclock and a minimal Qt clock, its timer ticks and its
# latencies from input to picture. Prints one table and writes it to
# BUILD/bench-report.txt; the raw figures and the callgrind profiles stay in
# BUILD/bench-results.
#
#   bench.sh [BUILD]
#
# Settings from the environment:
#   BENCH_SECONDS            steady window after start-up (default 60)
#   BENCH_CALLGRIND_SECONDS  real-time window under callgrind (default 20)
#   BENCH_SETTLE             wait after the first frame (default 5)
#   BENCH_STARTS             starts per program for the first frame (default 10)
#   BENCH_REPEATS            clicks, tray double clicks and alarms (default 5)
#   BENCH_LONG_RUN           1 adds the long run of bench/long_run.sh (ten
#                            minutes, LONG_RUN_SECONDS) to the report (default 0)
set -euo pipefail

build=${1:-build}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bench=$here/../bench
export BENCH_SECONDS=${BENCH_SECONDS:-60}
export BENCH_CALLGRIND_SECONDS=${BENCH_CALLGRIND_SECONDS:-20}
export BENCH_SETTLE=${BENCH_SETTLE:-5}
starts=${BENCH_STARTS:-10}
repeats=${BENCH_REPEATS:-5}

for tool in xclock valgrind callgrind_control callgrind_annotate Xvfb openbox trayer xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "bench: $tool is missing; run scripts/install-deps.sh" >&2
        exit 1
    fi
done
cmake --build "$build" --target vekta-dezez tick_bench widget_tick_bench minimal_qt_clock bench_probe

res=$build/bench-results
rm -rf "$res"
mkdir -p "$res/callgrind"
uptime >"$res/load_before"
say() { printf 'bench: %s\n' "$*" >&2; }

# Waits for every job started in the background and fails if one failed.
wait_all() {
    local pid failed=0
    for pid in "$@"; do wait "$pid" || failed=1; done
    return "$failed"
}

say "first frame, $starts starts of each program, the three in turns"
"$bench/desktop_bench.sh" "$build" first-frame "$starts" "$res/ff" clock minqt xclock

# One at a time: at once, four clocks and their X servers would wake in the
# same instant each second and take the two CPUs from each other, and the
# scheduler's preemptions would count as the programs' context switches.
say "steady window of ${BENCH_SECONDS} s, the three programs, an empty session and the standby screen, one after the other"
for p in clock minqt xclock idle; do
    "$bench/desktop_bench.sh" "$build" steady "$p" "$res/steady.$p"
done
"$bench/desktop_bench.sh" "$build" steady-standby "$res/steady.standby"

say "every second on screen over ${BENCH_SECONDS} s, the clock and xclock side by side"
jobs_=()
for p in clock xclock; do
    "$bench/desktop_bench.sh" "$build" seconds "$p" "$res/seconds.$p" &
    jobs_+=("$!")
    sleep 2
done
wait_all "${jobs_[@]}"

say "instructions under callgrind over ${BENCH_CALLGRIND_SECONDS} s, the three programs at once"
jobs_=()
for p in clock minqt xclock; do
    "$bench/desktop_bench.sh" "$build" callgrind "$p" "$res/cg.$p" "$res/callgrind" &
    jobs_+=("$!")
    sleep 2
done
wait_all "${jobs_[@]}"

# One compositor after the other: each session runs alone on the machine.
for compositor in sway mutter gnome-shell; do
    say "context switches under XWayland in headless $compositor, at rest and with the standby screen up, ${BENCH_SECONDS} s each"
    "$bench/compositor_bench.sh" "$compositor" "$build/vekta-dezez" "$res/compositor.$compositor" ||
        say "no figure under $compositor (not installed, or the session did not come up)"
done

say "resident memory after the standby screen, at 1280x1024 and 3840x2160"
for size in 1280x1024 3840x2160; do
    "$bench/desktop_bench.sh" "$build" standby-memory "${size}x24" "$res/standby-memory.$size"
done
"$bench/desktop_bench.sh" "$build" menu-memory 1280x1024x24 "$res/menu-memory.1280x1024"
"$bench/desktop_bench.sh" "$build" full-screen-memory 3840x2160x24 "$res/full-screen-memory.3840x2160"

say "latencies from input to picture, $repeats of each"
"$bench/desktop_bench.sh" "$build" latency "$repeats" "$res/latency"

say "timer ticks (Google Benchmark)"
gbflags=(--benchmark_min_time=0.2 --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
    --benchmark_out_format=json)
"$build/bench/tick_bench" "${gbflags[@]}" "--benchmark_out=$res/gb_core.json" >"$res/gb_core.txt" 2>&1
"$build/bench/widget_tick_bench" "${gbflags[@]}" "--benchmark_out=$res/gb_widget.json" >"$res/gb_widget.txt" 2>&1

uptime >"$res/load_after"
echo
"$bench/report.sh" "$res" "$build/bench-report.txt"

# The Windows program under Wine, when its build and packages are there
# (`make windows-package`): its cost at rest and its seconds, beside the
# Linux program's.
windows_build=${WINDOWS_BUILD:-build-windows}
if [[ -f $windows_build/packages/stage.path ]]; then
    say "the Windows program under Wine, ${BENCH_SECONDS} s at rest"
    if "$bench/windows_bench.sh" "$windows_build" "$build" "$res/windows"; then
        { echo; echo "Windows program under Wine (not Windows itself):"; cat "$res/windows"; } \
            >>"$build/bench-report.txt"
    fi
else
    say "no Windows build in $windows_build: the Windows program is not measured"
fi

# The long run goes last, on its own: it takes ten minutes.
if [[ ${BENCH_LONG_RUN:-0} == 1 ]]; then
    echo
    say "long run: resident memory over ${LONG_RUN_SECONDS:-600} s of windows opened and closed"
    long_status=0
    "$bench/long_run.sh" "$build" || long_status=$?
    if [[ -f $build/long-run.txt ]]; then
        { echo; cat "$build/long-run.txt"; } >>"$build/bench-report.txt"
    fi
    exit "$long_status"
fi
