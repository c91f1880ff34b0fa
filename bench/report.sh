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
    # Numbers only: "-" (no figure for that program) and "" give no result.
    for a in "$@"; do [[ $a =~ ^-?[0-9]*\.?[0-9]+([eE][-+]?[0-9]+)?$ ]] || return 0; done
    awk -v fmt="$fmt" "BEGIN { a = ${1:-0}; b = ${2:-0}; c = ${3:-0}; d = ${4:-0}; x = $expr; printf fmt, x }"
}

per_second() { # FILE KEY [FORMAT [SECONDS-KEY]]
    calc "${3:-%.0f}" 'a / b' "$(val "$res/$1" "$2")" "$(val "$res/$1" "${4:-seconds}")"
}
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

# The seconds on screen of one program: lag of each new picture after the
# start of its wall-clock second (min, median, max), how many readings stood
# 1000 +- 20 ms of how many, the shortest and longest stand, and how many
# seconds were skipped or shown twice.
seconds_stats() { # FILE
    [[ -f $1 ]] || return 0
    awk -F= '$1 == "change_ms" { t[n++] = $2 }
        END {
            if (n < 2) exit
            # A picture that comes in the last 50 ms before a second (xclock
            # rounds its timeouts) counts as early for that second.
            for (i = 0; i < n; i++) {
                lag[i] = t[i] - 1000 * int(t[i] / 1000)
                sec[i] = int(t[i] / 1000)
                if (lag[i] > 950) { lag[i] -= 1000; sec[i]++ }
            }
            for (i = 0; i < n; i++) for (j = i + 1; j < n; j++) if (lag[j] < lag[i]) { x = lag[i]; lag[i] = lag[j]; lag[j] = x }
            med = n % 2 ? lag[(n - 1) / 2] : (lag[n / 2 - 1] + lag[n / 2]) / 2
            lo = 1e9; hi = 0; ok = 0; skip = 0; twice = 0
            for (i = 1; i < n; i++) {
                d = t[i] - t[i - 1]
                if (d < lo) lo = d
                if (d > hi) hi = d
                if (d >= 980 && d <= 1020) ok++
                s = sec[i] - sec[i - 1]
                if (s == 0) twice++
                if (s > 1) skip += s - 1
            }
            printf "%.1f %.1f %.1f %d %d %.0f %.0f %d %d\n", lag[0], med, lag[n - 1], ok, n - 1, lo, hi, skip, twice
        }' "$1"
}

rows=()
# figure | clock | minimal Qt clock | xclock | goal text | goal test (awk, a = clock, b = minimal, c = xclock)
row() { rows+=("$1|$2|$3|$4|$5|$6"); }

ir=() cs=() wu=() rss=() hwm=() cpu=() cpuns=() ff=() xs=() xsns=()
for p in clock minqt xclock; do
    ir+=("$(per_second "cg.$p" ir)")
    cs+=("$(per_second "steady.$p" switches %.2f)")
    wu+=("$(per_second "steady.$p" voluntary_switches %.2f)")
    rss+=("$(mib "steady.$p" rss_kb)")
    hwm+=("$(mib "steady.$p" hwm_kb)")
    cpu+=("$(per_hour "steady.$p" cpu_ticks "$hz")")
    cpuns+=("$(per_hour "steady.$p" cpu_ns 1e9)")
    ff+=("$(median "$res/ff.$p" first_frame_ms)")
    xs+=("$(xserver_hour "steady.$p" xserver_ticks "$hz")")
    xsns+=("$(xserver_hour "steady.$p" xserver_ns 1e9)")
done
read -r c_lo c_med c_hi c_ok c_n c_short c_long c_skip c_twice <<<"$(seconds_stats "$res/seconds.clock")" || true
read -r x_lo x_med x_hi x_ok x_n x_short x_long x_skip x_twice <<<"$(seconds_stats "$res/seconds.xclock")" || true
row "new second on screen: lag, median (ms)" "$c_med" "-" "$x_med" "<= 5" 'a <= 5'
row "new second on screen: lag, min (ms)" "$c_lo" "-" "$x_lo" "" ""
row "new second on screen: lag, max (ms)" "$c_hi" "-" "$x_hi" "<= 20" 'a <= 20'
row "readings standing 1000 +- 20 ms (of all)" "${c_ok:+$c_ok of $c_n}" "-" "${x_ok:+$x_ok of $x_n}" "all" ""
row "readings standing, shortest (ms)" "$c_short" "-" "$x_short" ">= 980" 'a >= 980'
row "readings standing, longest (ms)" "$c_long" "-" "$x_long" "<= 1020" 'a <= 1020'
row "seconds skipped" "$c_skip" "-" "$x_skip" "0" 'a == 0'
row "seconds shown twice" "$c_twice" "-" "$x_twice" "0" 'a == 0'
row "user-space instructions/s (callgrind)" "${ir[@]}" "<= 0.5 x minimal" 'a <= 0.5 * b'
row "context switches/s (all threads)" "${cs[@]}" "<= 1.2" 'a <= 1.2'
row "context switches/s, standby screen up" "$(per_second steady.standby switches %.2f)" "-" "${cs[2]}" \
    "<= 1.2" 'a <= 1.2'
# Wake-ups: the voluntary switches, each a thread going to sleep until
# something wakes it. The other switches are the scheduler taking the CPU
# from a running thread, mostly for the X server that the thread's own
# drawing has just woken on the same CPU.
row "wake-ups/s (voluntary context switches, all threads)" "${wu[@]}" "<= 1.2" 'a <= 1.2'
row "wake-ups/s, standby screen up" "$(per_second steady.standby voluntary_switches %.2f)" "-" "${wu[2]}" \
    "<= 1.2" 'a <= 1.2'
# Under XWayland in each Wayland compositor, at rest and with the standby
# screen up (bench/compositor_bench.sh); xclock's figure is the one on X11.
for compositor in sway mutter gnome-shell; do
    for state in rest standby; do
        row "context switches/s, XWayland in $compositor, $state" \
            "$(per_second "compositor.$compositor" "${state}_switches" %.2f "${state}_seconds")" "-" "${cs[2]}" \
            "<= 1.2" 'a <= 1.2'
        row "wake-ups/s, XWayland in $compositor, $state" \
            "$(per_second "compositor.$compositor" "${state}_voluntary_switches" %.2f "${state}_seconds")" "-" "${wu[2]}" \
            "<= 1.2" 'a <= 1.2'
    done
done
row "resident memory VmRSS (MiB)" "${rss[@]}" "<= 1.3 x minimal" 'a <= 1.3 * b'
row "peak resident memory VmHWM (MiB)" "${hwm[@]}" "" ""
row "CPU s/hour (utime+stime)" "${cpu[@]}" "" ""
row "CPU s/hour (schedstat)" "${cpuns[@]}" "" ""
row "exec to first frame, median (ms)" "${ff[@]}" "<= minimal" 'a <= b'
row "X server CPU s/hour (utime+stime)" "${xs[@]}" "<= 1.1 x xclock" 'a <= 1.1 * c'
row "X server CPU s/hour (schedstat)" "${xsns[@]}" "<= 1.1 x xclock" 'a <= 1.1 * c'

# Resident memory given back after the standby screen: at rest, after it
# was opened and closed once and ten times, on two screen sizes.
for size in 1280x1024 3840x2160; do
    f="$res/standby-memory.$size"
    row "memory at rest before standby, $size (MiB)" "$(mib "standby-memory.$size" rest_kb)" "-" "-" "" ""
    row "memory after 1 standby, $size (MiB)" "$(mib "standby-memory.$size" once_kb)" "-" "-" "" ""
    limit=$(calc '%.1f' 'a / 1024 + 1' "$(val "$f" rest_kb)")
    row "memory after 10 standbys, $size (MiB)" "$(mib "standby-memory.$size" ten_kb)" "-" "-" \
        "<= rest + 1" "${limit:+a <= $limit}"
    # The same without the pages of libraries and fonts read from files.
    row "private memory at rest, $size (MiB)" "$(mib "standby-memory.$size" rest_private_kb)" "-" "-" "" ""
    limit=$(calc '%.1f' 'a / 1024 + 1' "$(val "$f" rest_private_kb)")
    row "private memory after 10 standbys, $size (MiB)" \
        "$(mib "standby-memory.$size" ten_private_kb)" "-" "-" "<= rest + 1" "${limit:+a <= $limit}"
done
# The first text the program draws (here the tray menu's) loads the fonts
# and the libraries that draw them, which stay for the life of the program;
# the standby screens after it, beside the figure after the menu.
f="$res/menu-memory.1280x1024"
row "memory after the tray menu once, 1280x1024 (MiB)" "$(mib menu-memory.1280x1024 menu_kb)" "-" "-" \
    "" ""
limit=$(calc '%.1f' 'a / 1024 + 1' "$(val "$f" menu_kb)")
row "same, then 10 standbys, 1280x1024 (MiB)" "$(mib menu-memory.1280x1024 ten_kb)" "-" "-" \
    "<= menu + 1" "${limit:+a <= $limit}"
limit=$(calc '%.1f' 'a / 1024 + 1' "$(val "$f" menu_private_kb)")
row "private memory, same, 1280x1024 (MiB)" "$(mib menu-memory.1280x1024 ten_private_kb)" "-" "-" \
    "<= menu + 1" "${limit:+a <= $limit}"
# While the standby screen is up at 4K, beside the minimal Qt clock as one
# full-screen window on the same screen.
row "memory while standby is up, 3840x2160 (MiB)" "$(mib standby-memory.3840x2160 up_kb)" \
    "$(mib full-screen-memory.3840x2160 up_kb)" "-" "<= minimal" 'a <= b'

latency() { # KEY LABEL [GOALTEXT GOALTEST]
    local s m lo hi n
    s=$(stats "$res/latency" "$1")
    if [[ -n $s ]]; then
        read -r m lo hi n <<<"$s"
        row "$2 (ms)" "$m ($lo-$hi, n=$n)" "-" "-" "${3:-}" "${4:-}"
    else
        row "$2 (ms)" "" "-" "-" "${3:-}" "${4:-}"
    fi
}
latency click_ms "click on round button to new reading, median"
latency tray_ms "tray double click to standby screen, median"
latency alarm_ms "alarm second to alarm screen, median"
# The worst of the alarms: the goal holds for each.
alarm_max=$(stats "$res/latency" alarm_ms | awk '{ print $3 }')
row "alarm second to alarm screen, max (ms)" "$alarm_max" "-" "-" "<= 150" 'a <= 150'
latency idle_ms "last input to idle standby (limit 5000), median"
idle_dev=$(awk -F= '$1 == "idle_ms" && $2 >= 0 { d = $2 - 5000; if (d < 0) d = -d; if (d > m) m = d; n++ }
    END { if (n) printf "%.1f", m }' "$res/latency" 2>/dev/null || true)
row "idle standby, largest miss of the limit (ms)" "$idle_dev" "-" "-" "<= 200" 'a <= 200'

tick() { # FILE NAME LABEL GOALTEXT GOALTEST
    row "$3 (us)" "$(gb "$1" "$2")" "-" "-" "$4" "$5"
}
tick gb_widget.json BM_RefreshReading_GlyphChanges "tick: one reading refresh, a glyph changes" "< 20 us" 'a < 20'
tick gb_widget.json BM_RefreshReading_GlyphChanges_Paint "tick: the same with its repaint" "< 20 us" 'a < 20'
tick gb_widget.json BM_RefreshReading_NoChange "tick: reading refresh, nothing changes" "< 2 us" 'a < 2'
tick gb_widget.json BM_AlarmTick "tick: one alarm check" "< 2 us" 'a < 2'
tick gb_widget.json BM_IdleTick "tick: one idle look at the pointer" "< 2 us" 'a < 2'
tick gb_widget.json BM_HoverTick "tick: one hover tick" "< 2 us" 'a < 2'
tick gb_widget.json BM_SimulatedSecond "one second at rest (the second tick)" "" ""
tick gb_widget.json BM_SimulatedSecond_Paint "one second at rest with repaints" "" ""
tick gb_core.json BM_AlarmWatcherTick "core: AlarmWatcher::tick" "< 2 us" 'a < 2'
tick gb_core.json BM_IdleWatcherTick "core: IdleWatcher look" "< 2 us" 'a < 2'
tick gb_core.json BM_ButtonHoverTick "core: ButtonHover::tick" "< 2 us" 'a < 2'
tick gb_core.json BM_DigitRowRender/1 "core: digit row model, time reading" "" ""
tick gb_core.json BM_SettingsRead "core: one settings read, memory store" "" ""
tick gb_widget.json BM_QtSettingsBackendRead "real: one QSettings-backed read" "" ""
tick gb_widget.json BM_BackgroundSettingsRead "real: one read as the program makes it (memory of the background store)" "" ""
tick gb_widget.json BM_SystemLocalClockRead "real: one SystemLocalClock::read" "" ""

{
    echo "VEKTA-Dezez benchmarks, $(date '+%Y-%m-%d %H:%M')"
    echo "Load before: $(cat "$res/load_before" 2>/dev/null)"
    echo "Load after:  $(cat "$res/load_after" 2>/dev/null)"
    echo "Steady window $(val "$res/steady.clock" seconds) s after first frame + settle" \
        "(seconds on screen watched over as long, separately);" \
        "callgrind window $(val "$res/cg.clock" seconds) s; CLK_TCK $hz."
    echo
    printf '%-54s | %-26s | %-10s | %-10s | %-13s | %-16s | %s\n' \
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
            if [[ -z $a ]] || { [[ $test == *b* ]] && [[ -z $b ]]; } ||
                { [[ $test == *c* ]] && [[ -z $c ]]; }; then
                met="no figure"
            else
                met=$(awk -v a="$a" -v b="${b:-0}" -v c="${c:-0}" "BEGIN { print ($test) ? \"yes\" : \"NO\" }")
            fi
        fi
        printf '%-54s | %-26s | %-10s | %-10s | %-13s | %-16s | %s\n' \
            "$name" "${a:-n/a}" "${b:-n/a}" "${c:-n/a}" "$rat" "$goal" "$met"
    done
    echo
    cat <<'EOF'
Methods. Every program runs alone on a private Xvfb (1280x1024, 96 dpi) with
openbox, trayer and PulseAudio; the clock with alarm (12 h away) and idle
standby (10 min) on; the pointer rests outside every window; nothing happens.
The steady figures of the three programs, of a session without a program
and of the clock with its standby screen up are taken one after the other,
each alone on the machine with its own X server. CPU from
/proc/PID/stat (10 ms ticks: 0.6 CPU s/hour over 60 s) and from
/proc/PID/task/*/schedstat (ns); context switches summed over the live
threads' status, all of them and the voluntary ones (wake-ups) alone;
memory from /proc/PID/status at the end of the window.
X server CPU: Xvfb's CPU over the window less that of the session without a
program. Instructions: valgrind --tool=callgrind,
instrumentation switched on after the first frame and off by a dump after a
fixed real-time window (each control command takes ~0.1-0.3 s to arrive;
the window runs between their middles); all threads. First frame: the
program's own PID is exec'd by bench_probe, whose watcher polls the screen
once a millisecond until the reading area (the clock's glyph row, the other
programs' whole window) shows ink; resolution about 1.3 ms, median of the
starts; the three programs are started in turns on one X server, one at a
time. Seconds on screen: the clock and xclock -digital -update 1 run side
by side, each on its own X server, while bench_probe reads the reading area
(the glyph row; xclock's whole window) about once a millisecond and notes
the wall-clock (CLOCK_REALTIME) instant of every new picture; the lag is
that instant past the start of its second. Latencies: synthetic input through XTest, then the screen is polled
once a millisecond: the click from the release of the button (wall clock
held still by libfaketime so only the click changes the reading), the tray
double click from the second press until the screen is black, the alarm
from the start of the alarm second (libfaketime offset to a whole real
second) until the screen is black; idle standby with "SSaverTime" 0.1
(5 s) from an XTest pointer move to a new place (or a key) until the
screen is black. Under XWayland: each compositor headless (1280x1024) on a
private session bus, started as the desktop tests start it (sway 1.7 with
waybar as its tray, run as nobody; mutter 43 bare; GNOME Shell 43 with its
AppIndicator extension), one after the other; the clock at rest with idle
standby after 10 minutes, then started again with "SSaverTime" 0.1, the
standby screen opened by the compositor's idle notice; under mutter and
GNOME Shell the pointer rests in the lower right corner, moved by a pixel
two seconds after each start; switches summed over the live threads over
the same window as on X11. Ticks: Google Benchmark, median CPU time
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
                # The second tick and what it runs: also per tick, once a second.
                split("1 1 1 1", rate)
                tick = ""
                split("ClockApp::onSecond ClockApp::showReading ClockApp::checkAlarm IdleStandby::lookNow", ticker)
                for (i = 1; i <= 4; i++)
                    if (fn == "vekta::" ticker[i])
                        tick = sprintf("  (%.0f per tick)", ir / s / rate[i])
                printf "%10.0f  %s%s\n", ir / s, substr(fn, 1, 100), tick; n++ }'
    fi
} | tee "$report"
