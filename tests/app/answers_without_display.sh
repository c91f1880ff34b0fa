#!/usr/bin/env bash
# The built program answers --help and --version on standard output and ends
# with status 0, with no display to open and no settings folder it could
# write to: it must not get as far as starting the clock.
#
#   answers_without_display.sh PROGRAM EXPECTED_VERSION
set -euo pipefail

program=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

for question in --help --version; do
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$work/no-such-folder" \
        timeout 10 "$program" "$question" >"$work/out" 2>"$work/err" || status=$?
    ((status == 0)) || fail "$question ended with status $status: $(cat "$work/err")"
    [[ -s $work/out ]] || fail "$question wrote nothing to standard output"
    [[ ! -s $work/err ]] || fail "$question wrote to standard error: $(cat "$work/err")"
    [[ ! -e $work/no-such-folder ]] || fail "$question created the settings folder"
    cp "$work/out" "$work/$question"
done
grep -qx "vekta-dezez $version" "$work/--version" ||
    fail "--version does not start with vekta-dezez $version: $(cat "$work/--version")"
grep -q -- '--version' "$work/--help" || fail "--help does not name --version"

# Without a question the program still needs a display, as before.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$work/config" \
    timeout 10 "$program" >/dev/null 2>&1 || status=$?
((status == 1)) || fail "without a display and without arguments the status is $status, not 1"

if ((failures)); then
    exit 1
fi
echo "--help and --version answer without a display"
