# shellcheck shell=bash
# Counts from /proc shared by the desktop benchmarks; sourced.

# Context switches counted in the FILEs (/proc/PID/task/*/status for all
# live threads of PID, /proc/PID/status for its main thread alone): KIND
# "all", voluntary and not, or "voluntary" (the thread slept until something
# woke it: a wake-up; the others are the scheduler taking the CPU from a
# running thread for another program).
switches() { # KIND FILE...
    local kind=$1
    shift
    awk -v kind="$kind" '/^(voluntary|nonvoluntary)_ctxt_switches/ {
            if (kind == "all" || $1 ~ /^voluntary/) s += $2
        } END { print s }' "$@"
}
