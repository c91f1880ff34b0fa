#!/usr/bin/env bash
# Starts the clock at every login of the current user, or stops doing so
# (`make install-autostart`, `make uninstall-autostart`).
#
#   autostart.sh install BINARY
#   autostart.sh uninstall
#
# The entry is the program's desktop entry with Exec and TryExec pointing at
# BINARY (an installed or a built vekta-dezez), written to
# $XDG_CONFIG_HOME/autostart (~/.config/autostart when unset), where desktops
# following the XDG autostart rules look for it.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
folder="${XDG_CONFIG_HOME:-$HOME/.config}/autostart"
entry="$folder/vekta-dezez.desktop"

usage() {
    echo "usage: $0 install BINARY | uninstall" >&2
    exit 2
}

case ${1:-} in
install)
    (($# == 2)) || usage
    binary=$2
    if [[ ! -f $binary || ! -x $binary ]]; then
        echo "autostart: $binary is not an executable file" >&2
        exit 1
    fi
    # An absolute path, links kept: an installed bin/vekta-dezez stays the
    # link, which goes on working when the package is updated.
    binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"
    # Exec takes the path in double quotes; these characters would need
    # escapes of their own there (and % is a field code), so such a path is
    # refused rather than written wrongly.
    if [[ $binary == *[\"\`\$\\%]* || $binary == *$'\n'* ]]; then
        echo "autostart: cannot write an entry for a path containing \" \` \$ \\ % or a newline: $binary" >&2
        exit 1
    fi
    mkdir -p "$folder"
    tmp=$(mktemp "$folder/.vekta-dezez.desktop.XXXXXX")
    trap 'rm -f "$tmp"' EXIT
    while IFS= read -r line; do
        case $line in
        Exec=*) printf 'Exec="%s"\n' "$binary" ;;
        TryExec=*) printf 'TryExec=%s\n' "$binary" ;;
        *) printf '%s\n' "$line" ;;
        esac
    done <"$here/vekta-dezez.desktop" >"$tmp"
    chmod 644 "$tmp"
    mv -f "$tmp" "$entry"
    echo "autostart: $entry starts $binary at every login"
    ;;
uninstall)
    (($# == 1)) || usage
    if [[ -e $entry ]]; then
        rm -f "$entry"
        echo "autostart: removed $entry"
    else
        echo "autostart: no entry at $entry"
    fi
    ;;
*) usage ;;
esac
