#!/usr/bin/env bash
# The long run (`make bench-long`, or `make bench` with BENCH_LONG_RUN=1): the
# real program on a private desktop (Xvfb, openbox, trayer, PulseAudio; see
# scripts/desktop-session.sh) with a fresh configuration folder, its windows
# opened and closed over and over by xdotool, and its resident memory watched.
#
#   long_run.sh [BUILD]
#
# After a warm-up that opens and closes every window a few times, each cycle
# opens and closes the standby screen, the options dialog and the about box
# from the clock's menu and clicks the round button once. The cycles start at
# even intervals over the run. Every window is checked to have really opened
# and closed; what did not is counted as a failure and tidied away. VmRSS is
# sampled between cycles every LONG_RUN_SAMPLE seconds into BUILD/long-run.csv;
# the summary is printed and written to BUILD/long-run.txt.
#
# Settings from the environment:
#   LONG_RUN_SECONDS   length of the measured run (default 600)
#   LONG_RUN_PERIOD    seconds from the start of one cycle to the next (default 5)
#   LONG_RUN_WARMUP    seconds of cycles before the baseline (default 30)
#   LONG_RUN_SAMPLE    seconds between samples (default 10)
#   LONG_RUN_LIMIT_KB  growth that counts as too much, in KiB (default 1024)
#   LONG_RUN_ACTIONS   the actions of a cycle, a subset of the default
#                      "standby options about mode", to tell which of them costs
#                      memory
#
# Exit status: 0 when the memory grew by less than the limit, 1 when it did
# not, 2 when the run itself broke (no session, the program ended, or more
# than a tenth of the actions failed).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-build}" && pwd)
program=$build/vekta-dezez
seconds=${LONG_RUN_SECONDS:-600}
warmup=${LONG_RUN_WARMUP:-30}
limit_kb=${LONG_RUN_LIMIT_KB:-1024}
read -r -a actions_ <<<"${LONG_RUN_ACTIONS:-standby options about mode}"
for a in "${actions_[@]}"; do
    [[ $a =~ ^(standby|options|about|mode)$ ]] || {
        echo "long_run: unknown action $a in LONG_RUN_ACTIONS" >&2
        exit 2
    }
done
csv=$build/long-run.csv
summary=$build/long-run.txt

# Seconds (fractions allowed) as whole milliseconds.
to_ms() { awk -v s="$1" 'BEGIN { printf "%d\n", s * 1000 + 0.5 }'; }
period_ms=$(to_ms "${LONG_RUN_PERIOD:-5}")
sample_ms=$(to_ms "${LONG_RUN_SAMPLE:-10}")
run_ms=$(to_ms "$seconds")
warmup_ms=$(to_ms "$warmup")
((period_ms > 0 && sample_ms > 0 && run_ms > 0)) || {
    echo "long_run: LONG_RUN_SECONDS, LONG_RUN_PERIOD and LONG_RUN_SAMPLE must be positive" >&2
    exit 2
}

if [[ ! -x $program ]]; then
    echo "long_run: $program is missing; build the target vekta-dezez first" >&2
    exit 2
fi
for tool in Xvfb openbox trayer pulseaudio xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "long_run: $tool is missing; run scripts/install-deps.sh" >&2
        exit 2
    fi
done

# shellcheck source-path=SCRIPTDIR source=../scripts/desktop-session.sh
source "$here/../scripts/desktop-session.sh"

say() { printf 'long_run: %s\n' "$*" >&2; }

# Wall-clock milliseconds from bash's own clock, in $ms (no fork).
now() {
    local t=${EPOCHREALTIME/[.,]/}
    ms=$((t / 1000))
}

# Sleeps until the wall-clock millisecond TARGET (at once if it has passed).
sleep_until() {
    local ms
    now
    if (($1 > ms)); then
        sleep "$(awk -v d=$(($1 - ms)) 'BEGIN { printf "%.3f", d / 1000 }')"
    fi
}

alive() { [[ -d /proc/$pid ]] && ! grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null; }

# Runs COMMAND... every 50 ms until it succeeds; fails after SECONDS or as
# soon as the program has ended.
wait_until() { # SECONDS COMMAND...
    local ms end
    now
    end=$((ms + $1 * 1000))
    shift
    while :; do
        "$@" && return 0
        alive || return 1
        now
        ((ms < end)) || return 1
        sleep 0.05
    done
}

# xdotool with a deadline of its own (its --sync waits have none).
xdo() { timeout 5 xdotool "$@" 2>/dev/null; }

# The first visible window of the program whose title matches the extended
# regular expression TITLE (xdotool ignores case: the titles below are chosen
# so that no other window of the program matches). Its id goes to stdout.
window_of() { # TITLE
    local ids
    ids=$(xdo search --all --onlyvisible --pid "$pid" --name "$1") || true
    [[ -n $ids ]] || return 1
    echo "${ids%%$'\n'*}"
}
shown() { window_of "$1" >/dev/null; }
# shellcheck disable=SC2317 # called through wait_until
gone() { ! shown "$1"; }

# The menu is a window without a WM_NAME (only _NET_WM_NAME, which xdotool's
# --name does not read), like the tray icon; the icon is 22 px high, the menu
# more than 30.
menu_open() {
    local out
    out=$(xdo search --all --onlyvisible --pid "$pid" --name '^$' getwindowgeometry %@) || true
    awk '/Geometry:/ { split($2, g, "x"); if (g[2] > 30) found = 1 } END { exit !found }' <<<"$out"
}
# shellcheck disable=SC2317 # called through wait_until
menu_closed() { ! menu_open; }

# shellcheck disable=SC2317 # called through wait_until
has_focus() { [[ $(xdo getwindowfocus) == "$1" ]]; }

readonly standby_title='^Form5$' options_title='^Optionen$' about_title='VEKTA-Dezez\.\.\.$'

# The reading the program has stored; "1", the default, while none is.
stored_mode() {
    local mode
    mode=$(awk -F= '/^\[/ { section = $0 } section == "[Function]" && $1 == "Function" { print $2 }' \
        "$XDG_CONFIG_HOME/Vekta_Devur.conf" 2>/dev/null) || true
    echo "${mode:-1}"
}
# shellcheck disable=SC2317 # called through wait_until
mode_is() { [[ $(stored_mode) == "$1" ]]; }

# Counters per action: done, failed.
declare -A done_=([standby]=0 [options]=0 [about]=0 [mode]=0)
declare -A failed=([standby]=0 [options]=0 [about]=0 [mode]=0)
failure() { # ACTION WHAT
    failed[$1]=$((failed[$1] + 1))
    say "$1: $2"
}

# Closes whatever is still open after a failed step, so that the next one
# starts from the bare clock.
tidy_up() {
    local w title
    if menu_open; then
        xdo key Escape Escape || true
        wait_until 2 menu_closed || true
    fi
    if shown "$standby_title"; then
        xdo key shift || true
        wait_until 3 gone "$standby_title" || true
    fi
    for title in "$options_title" "$about_title"; do
        if w=$(window_of "$title"); then
            xdo windowactivate "$w" || true
            wait_until 2 has_focus "$w" || true
            if [[ $title == "$options_title" ]]; then xdo key Escape || true; else xdo key Return || true; fi
            wait_until 3 gone "$title" || true
        fi
    done
    xdo mousemove 1000 100 || true
}

# The clock window's top-left corner in $cx, $cy.
locate_clock() {
    local w X Y
    w=$(window_of '^Form2$') || return 1
    eval "$(xdo getwindowgeometry --shell "$w" | grep -E '^[XY]=[0-9]+$')"
    cx=$X cy=$Y
}

# Right-clicks the clock at X offset DX (each item its own place, so that two
# right clicks never fall within Qt's double-click distance and interval),
# waits for the menu, types KEYS and waits until the menu has closed.
choose_from_menu() { # ACTION DX KEYS...
    local action=$1 dx=$2
    shift 2
    xdo mousemove $((cx + dx)) $((cy + 18)) click 3 || true
    if ! wait_until 5 menu_open; then
        failure "$action" "no menu after a right click on the clock"
        return 1
    fi
    xdo key "$@" || true
    if ! wait_until 5 menu_closed; then
        failure "$action" "the menu did not close"
        return 1
    fi
}

# Opens a window from the menu, waits for it (and for the keyboard focus when
# FOCUS is 1), presses CLOSE-KEY and waits until it has gone.
open_and_close() { # ACTION DX TITLE FOCUS CLOSE-KEY MENU-KEYS...
    local action=$1 dx=$2 title=$3 focus=$4 key=$5 w
    shift 5
    choose_from_menu "$action" "$dx" "$@" || return 1
    if ! wait_until 5 shown "$title"; then
        failure "$action" "the window did not open"
        return 1
    fi
    w=$(window_of "$title") || true
    if ((focus)) && ! wait_until 3 has_focus "$w"; then
        failure "$action" "the window did not get the keyboard focus"
        return 1
    fi
    xdo key "$key" || true
    if ! wait_until 5 gone "$title"; then
        failure "$action" "the window did not close"
        return 1
    fi
    done_[$action]=$((done_[$action] + 1))
}

# One left click on the round button (the first 30 x 30 pixels after 3,3),
# checked by the reading stored afterwards: time, date, stardate, time...
mode_click() {
    local before next
    before=$(stored_mode)
    next=$((before % 3 + 1))
    xdo mousemove $((cx + 18)) $((cy + 18)) click 1 || true
    # The pointer rests away from the button, so that its hover look is off.
    xdo mousemove 1000 100 || true
    if ! wait_until 3 mode_is "$next"; then
        failure mode "the stored reading is $(stored_mode), not $next"
        return 1
    fi
    done_[mode]=$((done_[mode] + 1))
}

# One cycle; a failed step leaves the desktop tidied for the next.
cycle() {
    if ! locate_clock; then
        say "the clock window is not on the screen"
        return 1
    fi
    # Standby-Modus is the third item, Optionen the fifth, the about box the
    # first (the first Down selects the first item).
    local action
    for action in "${actions_[@]}"; do
        case $action in
        standby) open_and_close standby 50 "$standby_title" 0 shift Down Down Down Return || tidy_up ;;
        options) open_and_close options 90 "$options_title" 1 Escape Down Down Down Down Down Return || tidy_up ;;
        about) open_and_close about 130 "$about_title" 1 Return Down Return || tidy_up ;;
        mode) mode_click || tidy_up ;;
        esac
    done
    xdo mousemove 1000 100 || true
}

status_kb() { awk -v k="$1:" '$1 == k { print $2 }' "/proc/$pid/status"; }

rm -f "$csv" "$summary"
uptime_before=$(uptime)
# shellcheck disable=SC2119 # no options: window manager, tray and sound
desktop_session_start
xdo mousemove 1000 100 || true
desktop_session_spawn clock "$program"
pid=$DESKTOP_SESSION_LAST_PID
if ! wait_until 30 shown '^Form2$'; then
    say "the clock window did not appear"
    tail -n 20 "$DESKTOP_SESSION_DIR/clock.log" >&2 || true
    exit 2
fi

say "warm-up: cycles for ${warmup} s"
now
warm_end=$((ms + warmup_ms))
warm_cycles=0
while alive; do
    cycle || true
    warm_cycles=$((warm_cycles + 1))
    now
    ((warm_cycles < 3 || ms < warm_end)) || break
done
for a in "${!failed[@]}"; do
    warm_failed=$((${warm_failed:-0} + failed[$a]))
    failed[$a]=0 done_[$a]=0
done
sleep 3
alive || { say "the program ended during the warm-up"; exit 2; }
rss0=$(status_kb VmRSS) hwm0=$(status_kb VmHWM)

total=$((run_ms / period_ms))
say "measuring: $total cycles, one every $((period_ms))ms, over ${seconds} s; samples in $csv"
echo "seconds,cycles,rss_kib,hwm_kib,failures" >"$csv"
now
start=$ms
deadline=$((start + run_ms))
next_sample=$start
cycles=0
broke=""
sample() {
    local ms f=0 a
    now
    for a in "${!failed[@]}"; do f=$((f + failed[$a])); done
    echo "$(awk -v d=$((ms - start)) 'BEGIN { printf "%.1f", d / 1000 }'),$cycles,$(status_kb VmRSS),$(status_kb VmHWM),$f" >>"$csv"
}
while ((cycles < total)); do
    slot=$((start + cycles * period_ms))
    now
    # Behind the schedule past the end: the run is over.
    ((slot < deadline && ms < deadline)) || break
    sleep_until "$slot"
    if ! alive; then
        broke="the program ended after $cycles cycles"
        break
    fi
    if ((slot >= next_sample)); then
        sample
        next_sample=$((next_sample + sample_ms))
    fi
    cycle || true
    cycles=$((cycles + 1))
done
# The end: one period of quiet after the last cycle, then the last sample.
now
sleep_until $((ms + period_ms))
if alive; then
    sample
    rss1=$(status_kb VmRSS) hwm1=$(status_kb VmHWM)
else
    broke=${broke:-"the program ended after $cycles cycles"}
    rss1="" hwm1=""
fi
uptime_after=$(uptime)
desktop_session_stop || say "a process of the session could not be ended"

fails=0 actions=0
for a in "${!failed[@]}"; do
    fails=$((fails + failed[$a]))
    actions=$((actions + done_[$a] + failed[$a]))
done
if [[ -z $broke ]] && ((actions == 0 || fails * 10 > actions)); then
    broke="$fails of $actions actions failed"
fi

# Least-squares line of RSS over cycles (KiB per 100 cycles) and the largest
# sample, from the CSV.
read -r slope max_rss n_samples < <(awk -F, 'NR > 1 && $3 != "" {
        n++; x = $2; y = $3; sx += x; sy += y; sxx += x * x; sxy += x * y
        if (y > max) max = y
    }
    END {
        d = n * sxx - sx * sx
        printf "%s %d %d\n", (d > 0 ? sprintf("%.1f", (n * sxy - sx * sy) / d * 100) : "n/a"), max, n
    }' "$csv")

each_min=$(for a in "${actions_[@]}"; do echo "${done_[$a]}"; done | sort -n | head -1)
{
    echo "long run: ${seconds} s on a private desktop, one cycle every $(awk -v p="$period_ms" 'BEGIN { printf "%g", p / 1000 }') s"
    echo "  actions per cycle: ${actions_[*]} (standby screen, options dialog, about box opened and"
    echo "  closed from the clock's menu; mode: one click on the round button)"
    printf '  %-34s %s\n' "warm-up" "$warm_cycles cycles, ${warm_failed:-0} failed actions"
    printf '  %-34s %s KiB\n' "RSS after warm-up" "$rss0"
    printf '  %-34s %s KiB\n' "RSS at end" "${rss1:-n/a}"
    if [[ -n $rss1 ]]; then
        printf '  %-34s %+d KiB\n' "growth" $((rss1 - rss0))
    else
        printf '  %-34s %s\n' "growth" "n/a"
    fi
    printf '  %-34s %s KiB\n' "largest sample" "$max_rss"
    printf '  %-34s %s / %s KiB\n' "VmHWM after warm-up / at end" "$hwm0" "${hwm1:-n/a}"
    printf '  %-34s %s KiB per 100 cycles (%s samples)\n' "slope (least squares)" "$slope" "$n_samples"
    printf '  %-34s %s (standby %s, options %s, about %s, mode %s)\n' "cycles done, actions that worked" \
        "$cycles" "${done_[standby]}" "${done_[options]}" "${done_[about]}" "${done_[mode]}"
    printf '  %-34s %s (standby %s, options %s, about %s, mode %s)\n' "failed actions" \
        "$fails" "${failed[standby]}" "${failed[options]}" "${failed[about]}" "${failed[mode]}"
    printf '  %-34s %s\n' "each action at least 100 times" "$( ((each_min >= 100)) && echo yes || echo "no ($each_min)")"
    if [[ -n $rss1 ]]; then
        printf '  %-34s %s\n' "growth < $limit_kb KiB" "$( ((rss1 - rss0 < limit_kb)) && echo yes || echo NO)"
    fi
    [[ -z $broke ]] || printf '  %-34s %s\n' "RUN BROKEN" "$broke"
    printf '  %-34s %s\n' "load before" "${uptime_before#*load average: }"
    printf '  %-34s %s\n' "load after" "${uptime_after#*load average: }"
    echo "  samples: $csv"
} | tee "$summary"

[[ -z $broke ]] || exit 2
((rss1 - rss0 < limit_kb)) || exit 1
exit 0
