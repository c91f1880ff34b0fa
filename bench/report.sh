#!/usr/bin/env bash
# Builds the benchmark table from the results folder that scripts/bench.sh
# fills, prints it and writes it to REPORT.
#
#   report.sh RESULTS REPORT
set -euo pipefail

res=$1
report=$2
hz=$(getconf CLK_TCK)

# The value of KEY in FILE (the first one), or nothing.
val() { if [[ -f $1 ]]; then awk -F= -v k="$2" '$1 == k { print $2; exit }' "$1"; fi; }

# Median, minimum, maximum and count of all numeric values of KEY in FILE.
stats() {
    [[ -f $1 ]] || return 0
    awk -F= -v k="$2" '$1 == k && $2 ~ /^-?[0-9.]+$/ && $2 >= 0 { v[n++] = $2 }
        END {
            if (!n) exit
            for (i = 0; i < n; i++) for (j = i + 1; j < n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
            m = n % 2 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2
            printf "%s %s %s %d\n", m, v[0], v[n - 1], n
        }' "$1"
}
median() { local s; s=$(stats "$1" "$2"); echo "${s%% *}"; }

# Evaluates an awk expression of numbers; nothing when an operand is missing.
calc() { # FORMAT EXPRESSION OPERANDS...
    local fmt=$1 expr=$2 a
    shift 2
    for a in "$@"; do [[ $a =~ ^-?[0-9.e+-]+$ ]] || return 0; done
    awk -v fmt="$fmt" "BEGIN { a = ${1:-0}; b = ${2:-0}; c = ${3:-0}; d = ${4:-0}; x = $expr; printf fmt, x }"
}

per_second() { calc '%.0f' 'a / b' "$(val "$res/$1" "$2")" "$(val "$res/$1" seconds)"; }
per_hour() { # FILE KEY DIVISOR
    calc '%.2f' "a / $3 / b * 3600" "$(val "$res/$1" "$2")" "$(val "$res/$1" seconds)"
}
mib() { calc '%.1f' 'a / 1024' "$(val "$res/$1" "$2")"; }
# The X server's CPU over the window less that of the session without a program.
xserver_hour() { # FILE KEY DIVISOR
    calc '%.3f' "(a / b - c / d) / $3 * 3600" "$(val "$res/$1" "$2")" "$(val "$res/$1" seconds)" \
        "$(val "$res/steady.idle" "$2")" "$(val "$res/steady.idle" seconds)"
}
ratio() { [[ $2 =~ ^0*\.?0*$ ]] || calc '%.2f' 'a / b' "$1" "$2"; }

# Google Benchmark: the median's CPU time of NAME in microseconds, from the
# JSON output (one field a line).
gb() { # FILE NAME
    [[ -f $res/$1 ]] || return 0
    awk -v n="$2_median" '
        /"name":/ { gsub(/[",]/, "", $2); here = $2 == n }
        here && /"cpu_time":/ { gsub(/,/, "", $2); t = $2 }
        here && /"time_unit":/ { gsub(/[",]/, "", $2); u = $2 }
        END {
            if (t == "") exit
            f = u == "us" ? 1 : u == "ms" ? 1000 : u == "s" ? 1e6 : 0.001
            printf "%.3f", t * f
        }' "$res/$1"
}

rows=()
# figure | clock | minimal Qt clock | xclock | goal text | goal test (awk, a = clock, b = minimal)
row() { rows+=("$1|$2|$3|$4|$5|$6"); }

ir=() cs=() rss=() hwm=() cpu=() cpuns=() ff=() xs=() xsns=()
for p in clock minqt xclock; do
    ir+=("$(per_second "cg.$p" ir)")
    cs+=("$(per_second "steady.$p" switches)")
    rss+=("$(mib "steady.$p" rss_kb)")
    hwm+=("$(mib "steady.$p" hwm_kb)")
    cpu+=("$(per_hour "steady.$p" cpu_ticks "$hz")")
    cpuns+=("$(per_hour "steady.$p" cpu_ns 1e9)")
    ff+=("$(median "$res/ff.$p" first_frame_ms)")
    xs+=("$(xserver_hour "steady.$p" xserver_ticks "$hz")")
    xsns+=("$(xserver_hour "steady.$p" xserver_ns 1e9)")
done
row "user-space instructions/s (callgrind)" "${ir[@]}" "<= 1.5 x minimal" 'a <= 1.5 * b'
row "context switches/s (all threads)" "${cs[@]}" "<= 30" 'a <= 30'
row "resident memory VmRSS (MiB)" "${rss[@]}" "<= 1.3 x minimal" 'a <= 1.3 * b'
row "peak resident memory VmHWM (MiB)" "${hwm[@]}" "" ""
row "CPU s/hour (utime+stime)" "${cpu[@]}" "" ""
row "CPU s/hour (schedstat)" "${cpuns[@]}" "" ""
row "exec to first frame, median (ms)" "${ff[@]}" "<= 2 x minimal" 'a <= 2 * b'
row "X server CPU s/hour (utime+stime)" "${xs[@]}" "<= minimal" 'a <= b'
row "X server CPU s/hour (schedstat)" "${xsns[@]}" "<= minimal" 'a <= b'

latency() { # KEY LABEL
    local s m lo hi n
    s=$(stats "$res/latency" "$1")
    if [[ -n $s ]]; then
        read -r m lo hi n <<<"$s"
        row "$2 (ms)" "$m ($lo-$hi, n=$n)" "-" "-" "" ""
    else
        row "$2 (ms)" "" "-" "-" "" ""
    fi
}
latency click_ms "click on round button to new reading, median"
latency tray_ms "tray double click to standby screen, median"
latency alarm_ms "alarm second to alarm screen, median"

tick() { # FILE NAME LABEL GOALTEXT GOALTEST
    row "$3 (us)" "$(gb "$1" "$2")" "-" "-" "$4" "$5"
}
tick gb_widget.json BM_RefreshReading_GlyphChanges "tick: one reading refresh, a glyph changes" "< 20 us" 'a < 20'
tick gb_widget.json BM_RefreshReading_GlyphChanges_Paint "tick: the same with its repaint" "< 20 us" 'a < 20'
tick gb_widget.json BM_RefreshReading_NoChange "tick: reading refresh, nothing changes" "< 2 us" 'a < 2'
tick gb_widget.json BM_AlarmTick "tick: one alarm tick" "< 2 us" 'a < 2'
tick gb_widget.json BM_IdleTick "tick: one idle tick" "< 2 us" 'a < 2'
tick gb_widget.json BM_HoverTick "tick: one hover tick" "< 2 us" 'a < 2'
tick gb_widget.json BM_SimulatedSecond "one simulated second, all four" "" ""
tick gb_widget.json BM_SimulatedSecond_Paint "one simulated second with repaints" "" ""
tick gb_core.json BM_AlarmWatcherTick "core: AlarmWatcher::tick" "< 2 us" 'a < 2'
tick gb_core.json BM_IdleWatcherTick "core: IdleWatcher::tick" "< 2 us" 'a < 2'
tick gb_core.json BM_ButtonHoverTick "core: ButtonHover::tick" "< 2 us" 'a < 2'
tick gb_core.json BM_DigitRowRender/1 "core: digit row model, time reading" "" ""
tick gb_core.json BM_SettingsRead "core: one settings read, memory store" "" ""
tick gb_widget.json BM_QtSettingsBackendRead "real: one QSettings-backed read" "" ""
tick gb_widget.json BM_SystemLocalClockRead "real: one SystemLocalClock::read" "" ""

{
    echo "VEKTA-Dezez benchmarks, $(date '+%Y-%m-%d %H:%M')"
    echo "Load before: $(cat "$res/load_before" 2>/dev/null)"
    echo "Load after:  $(cat "$res/load_after" 2>/dev/null)"
    echo "Steady window $(val "$res/steady.clock" seconds) s after first frame + settle;" \
        "callgrind window $(val "$res/cg.clock" seconds) s; CLK_TCK $hz."
    echo
    printf '%-50s | %-26s | %-10s | %-10s | %-13s | %-16s | %s\n' \
        figure clock "minimal Qt" xclock "x min / x xcl" goal "met?"
    printf '%.0s-' {1..150}
    echo
    for r in "${rows[@]}"; do
        IFS='|' read -r name a b c goal test <<<"$r"
        rat="" met=""
        if [[ $b != - && -n $a ]]; then
            rat="$(ratio "$a" "$b")/$(ratio "$a" "$c")"
            rat=${rat//\/\//\/-}
            [[ $rat == /* ]] && rat="-$rat"
            [[ $rat == */ ]] && rat="$rat-"
        fi
        if [[ -n $test ]]; then
            if [[ -z $a ]] || { [[ $test == *b* ]] && [[ -z $b ]]; }; then
                met="no figure"
            else
                met=$(awk -v a="$a" -v b="${b:-0}" "BEGIN { print ($test) ? \"yes\" : \"NO\" }")
            fi
        fi
        printf '%-50s | %-26s | %-10s | %-10s | %-13s | %-16s | %s\n' \
            "$name" "${a:-n/a}" "${b:-n/a}" "${c:-n/a}" "$rat" "$goal" "$met"
    done
    echo
    cat <<'EOF'
Methods. Every program runs alone on a private Xvfb (1280x1024, 96 dpi) with
openbox, trayer and PulseAudio; the clock with alarm (12 h away) and idle
standby (10 min) on; the pointer rests outside every window; nothing happens.
The steady figures of the three programs and of a session without a program
are taken at the same time, each on its own X server. CPU from
/proc/PID/stat (10 ms ticks: 0.6 CPU s/hour over 60 s) and from
/proc/PID/task/*/schedstat (ns); context switches summed over the live
threads' status; memory from /proc/PID/status at the end of the window.
X server CPU: Xvfb's CPU over the window less that of the session without a
program. Instructions: valgrind --tool=callgrind,
instrumentation switched on after the first frame and off by a dump after a
fixed real-time window (each control command takes ~0.1-0.3 s to arrive;
the window runs between their middles); all threads. First frame: the
program's own PID is exec'd by bench_probe, whose watcher polls the screen
once a millisecond until the reading area (the clock's glyph row, the other
programs' whole window) shows ink; resolution about 1.3 ms, median of the
starts. Latencies: synthetic input through XTest, then the screen is polled
once a millisecond: the click from the release of the button (wall clock
held still by libfaketime so only the click changes the reading), the tray
double click from the second press until the screen is black, the alarm
from the start of the alarm second (libfaketime offset to a whole real
second) until the screen is black. Ticks: Google Benchmark, median CPU time
of 5 repetitions; widget ticks on the real clock window (offscreen platform) with
the test fakes, so they leave out the real services that the last two rows
show. (The Debian build of Google Benchmark calls itself a debug build; that
concerns the library's loop, not the code measured.)
Figures the issue gives for another machine: minimal Qt clock about 210,000
instructions/s, 5 switches/s, 27 MiB, 40 ms to the first frame; xclock
79,000 instructions/s, 1.06 switches/s, 7 MiB.
EOF
    for p in clock minqt; do
        profile="$res/callgrind/$p.callgrind"
        [[ -f $profile ]] || continue
        secs=$(val "$res/cg.$p" seconds)
        echo
        echo "Where the instructions go: $p, exclusive Ir per second, top 15 (callgrind_annotate)"
        callgrind_annotate --auto=no "$profile" 2>/dev/null |
            awk -v s="$secs" '/^ *[0-9,]+ +\([ 0-9.]+%\) / && !/PROGRAM TOTALS/ && n < 15 {
                ir = $1; gsub(",", "", ir)
                fn = $0; sub(/^ *[0-9,]+ +\([ 0-9.]+%\) +/, "", fn)
                lib = fn; sub(/^.*\[/, "", lib); sub(/\]$/, "", lib); sub(/^.*\//, "", lib)
                sub(/ \[.*$/, "", fn); sub(/^[^:]*:/, "", fn); sub(/\(.*$/, "", fn)
                printf "%10.0f  %s  [%s]\n", ir / s, substr(fn, 1, 80), lib; n++ }'
    done
    if [[ -f $res/callgrind/clock.callgrind ]]; then
        secs=$(val "$res/cg.clock" seconds)
        echo
        echo "The clock's own functions, inclusive Ir per second (callgrind_annotate --inclusive=yes)"
        callgrind_annotate --auto=no --inclusive=yes "$res/callgrind/clock.callgrind" 2>/dev/null |
            awk -v s="$secs" '/^ *[0-9,]+ +\([ 0-9.]+%\) / && n < 20 {
                ir = $1; gsub(",", "", ir)
                fn = $0; sub(/^ *[0-9,]+ +\([ 0-9.]+%\) +/, "", fn); sub(/ \[.*$/, "", fn)
                sub(/^[^:]*:/, "", fn); gsub(/\(anonymous namespace\)/, "{anon}", fn); sub(/\(.*$/, "", fn)
                # A function whose code lies in several files (inlined
                # headers) is listed once, with its largest figure.
                if (fn !~ /^vekta::/ || seen[fn]++) next
                # The timers: also per tick, at 1.25, 5, 10 and 20 ticks a second
                # (reading, alarm, idle and hover timer).
                split("1.25 5 10 20", rate)
                tick = ""
                split("refreshReading checkAlarm watchIdle settleModeButton", ticker)
                for (i = 1; i <= 4; i++)
                    if (fn == "vekta::ClockWindow::" ticker[i])
                        tick = sprintf("  (%.0f per tick)", ir / s / rate[i])
                printf "%10.0f  %s%s\n", ir / s, substr(fn, 1, 100), tick; n++ }'
    fi
} | tee "$report"
