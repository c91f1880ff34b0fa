#!/usr/bin/env bash
# The Windows program's cost at rest and the lag of its new second under
# Wine, beside the Linux program's on the same private desktop: part of
# `make bench` when the Windows build is present.
#
#   windows_bench.sh WINDOWS_BUILD LINUX_BUILD OUT
#
# Both programs run at once, each with the alarm set far off and idle standby
# after ten minutes. Over BENCH_SECONDS (default 60) bench_probe times every
# new picture of each program's seconds, and the CPU time of each program (for
# Wine: the program's process and the wineserver, which Wine needs for every
# wait and every message) is read from /proc. Writes "key=value" lines to
# OUT, one block per program. Wine is no Windows: the figures tell how the
# Windows code behaves, not what it costs on Windows.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$here/..
windows_build=$(cd "$1" && pwd)
linux_build=$(cd "$2" && pwd)
out=$3
seconds=${BENCH_SECONDS:-60}
stage=$(cat "$windows_build/packages/stage.path")

if [[ -z ${DISPLAY:-} || -z ${DESKTOP_BENCH_INSIDE:-} ]]; then
    DESKTOP_BENCH_INSIDE=1 exec "$root/tests/desktop/with-desktop.sh" -- "$0" "$@"
fi

work=$(mktemp -d)
# shellcheck source=../tests/windows/wine-session.sh
source "$root/tests/windows/wine-session.sh"
linux_pid=""
cleanup() {
    [[ -n $linux_pid ]] && kill "$linux_pid" 2>/dev/null && wait "$linux_pid" 2>/dev/null
    wine_session_stop
    rm -rf "$work"
}
trap cleanup EXIT

cpu_ticks() { # PID: user + system clock ticks
    local s
    read -r s <"/proc/$1/stat"
    s=${s##*) }
    # shellcheck disable=SC2086 # split into the fields
    set -- $s
    echo $((${12} + ${13}))
}

far=$(date -d '+12 hours' +%H:00:00)
wine_session_start "$work"
cp -r "$stage" "$WINEPREFIX/drive_c/VEKTA-Dezez"
key='HKCU\Software\Vekta_Devur'
for pair in "Position X 1500" "Position Y 1500" "Optionen Alarm 1" "Optionen Alarmzeit $far" \
    "Optionen SSaver 1" "Optionen SSaverTime 10"; do
    read -r section name value <<<"$pair"
    wine_run reg add "$key\\$section" /v "$name" /t REG_SZ /d "$value" /f >/dev/null 2>&1
done
# Lag of each new picture of the seconds after the start of its wall-clock
# second: min, median and max in ms, and how many pictures.
lag_stats() { # FILE
    awk -F= '$1 == "change_ms" { l = $2 % 1000; if (l > 950) l -= 1000; lag[n++] = l }
        END {
            if (n == 0) { print "none"; exit }
            for (i = 0; i < n; i++) for (j = i + 1; j < n; j++) if (lag[j] < lag[i]) { x = lag[i]; lag[i] = lag[j]; lag[j] = x }
            printf "%.1f %.1f %.1f %d\n", lag[0], (n % 2 ? lag[(n - 1) / 2] : (lag[n / 2 - 1] + lag[n / 2]) / 2), lag[n - 1], n
        }' "$1"
}
hz=$(getconf CLK_TCK)
probe=$linux_build/bench/bench_probe

# One program at a time: both windows are titled "Form2", which is how the
# probe finds them.
measure() { # NAME PID [EXTRA_PID]
    local name=$1 pid=$2 extra=${3:-} c0 c1 e0=0 e1=0
    sleep "${BENCH_SETTLE:-5}"
    c0=$(cpu_ticks "$pid")
    [[ -n $extra ]] && e0=$(cpu_ticks "$extra")
    "$probe" changes Form2 36 3 120 33 "$seconds" >"$work/seconds.$name"
    c1=$(cpu_ticks "$pid")
    [[ -n $extra ]] && e1=$(cpu_ticks "$extra")
    read -r lo med hi n < <(lag_stats "$work/seconds.$name")
    {
        echo "${name}_cpu_ms=$(((c1 - c0) * 1000 / hz))"
        [[ -n $extra ]] && echo "${name}_wineserver_cpu_ms=$(((e1 - e0) * 1000 / hz))"
        echo "${name}_lag_ms_min_median_max=$lo $med $hi"
        echo "${name}_seconds_seen=$n"
    } >>"$out"
}

echo "seconds=$seconds" >"$out"
wine_spawn "$work/windows.log" 'C:\VEKTA-Dezez\vekta-dezez.exe'
windows_pid=$WINE_LAST_PID
measure windows "$windows_pid" "$(wine_session_pid wineserver || true)"
wine_session_stop

mkdir -p "$work/config"
printf '[Position]\nX=1500\nY=1500\n[Optionen]\nAlarm=1\nAlarmzeit=%s\nSSaver=1\nSSaverTime=10\n' "$far" \
    >"$work/config/Vekta_Devur.conf"
XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb "$linux_build/vekta-dezez" >"$work/linux.log" 2>&1 &
linux_pid=$!
measure linux "$linux_pid"
cat "$out" >&2
