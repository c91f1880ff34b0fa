#!/usr/bin/env bash
# The per-user autostart entry: written where the desktop looks for it, a
# valid desktop entry whose Exec runs the given binary even from a path with
# blanks, refused for paths Exec cannot carry, and removed again.
set -euo pipefail

script="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/autostart.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

odd="$work/my clocks & more"
mkdir -p "$odd" "$work/home"
printf '#!/bin/sh\n' >"$odd/vekta-dezez"
chmod +x "$odd/vekta-dezez"

# With XDG_CONFIG_HOME set, and from a relative path: the entry names the
# absolute path, quoted, and passes the validator.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
entry="$XDG_CONFIG_HOME/autostart/vekta-dezez.desktop"
(cd "$work" && "$script" install "my clocks & more/vekta-dezez") >/dev/null
if [[ ! -f $entry ]]; then
    fail "no entry at $entry"
else
    grep -qxF "Exec=\"$odd/vekta-dezez\"" "$entry" || fail "Exec line: $(grep '^Exec=' "$entry")"
    grep -qxF "TryExec=$odd/vekta-dezez" "$entry" || fail "TryExec line: $(grep '^TryExec=' "$entry")"
    desktop-file-validate "$entry" || fail "the entry does not validate"
fi
"$script" uninstall >/dev/null
[[ ! -e $entry ]] || fail "uninstall left $entry"
"$script" uninstall >/dev/null || fail "a second uninstall failed"

# Without XDG_CONFIG_HOME the entry goes to ~/.config/autostart.
(unset XDG_CONFIG_HOME && "$script" install "$odd/vekta-dezez") >/dev/null
[[ -f $HOME/.config/autostart/vekta-dezez.desktop ]] || fail "no entry under ~/.config/autostart"

# Refused: a path Exec cannot carry unescaped, and a file that is no program.
# Neither leaves an entry or a temporary file behind.
dollar="$work/\$clock"
mkdir -p "$dollar"
cp "$odd/vekta-dezez" "$dollar/"
printf 'text\n' >"$work/plain"
for refused in "$dollar/vekta-dezez" "$work/plain" "$work/missing"; do
    if "$script" install "$refused" 2>/dev/null; then
        fail "accepted $refused"
    fi
done
[[ -z $(ls -A "$XDG_CONFIG_HOME/autostart") ]] || fail "left behind: $(ls -A "$XDG_CONFIG_HOME/autostart")"

((failures == 0)) && echo "autostart entry: all checks passed"
exit $((failures > 0))
