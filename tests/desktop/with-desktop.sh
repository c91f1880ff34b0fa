#!/usr/bin/env bash
# Runs one command inside a private X desktop and ends the desktop afterwards.
#
#   with-desktop.sh [--no-wm] [--no-tray] [--no-audio] -- COMMAND...
#
# COMMAND sees DISPLAY, XDG_RUNTIME_DIR, XDG_CONFIG_HOME, QT_QPA_PLATFORM,
# DBUS_SESSION_BUS_ADDRESS and PULSE_SERVER of the session. The exit status is
# COMMAND's; a command that succeeded still fails the run if a process of the
# session could not be ended.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../../scripts/desktop-session.sh
source "$here/../../scripts/desktop-session.sh"

options=()
while (($#)); do
    case $1 in
    --) shift; break ;;
    --no-wm | --no-tray | --no-audio) options+=("$1"); shift ;;
    *) echo "usage: $0 [--no-wm] [--no-tray] [--no-audio] -- COMMAND..." >&2; exit 2 ;;
    esac
done
if (($# == 0)); then
    echo "usage: $0 [--no-wm] [--no-tray] [--no-audio] -- COMMAND..." >&2
    exit 2
fi

started=${EPOCHREALTIME/[.,]/}
desktop_session_start "${options[@]}"
now=${EPOCHREALTIME/[.,]/}
echo "with-desktop: display $DISPLAY up in $(((now - started) / 1000)) ms" \
    "(${options[*]:-window manager, tray, audio})" >&2

status=0
"$@" || status=$?

if ! desktop_session_stop && ((status == 0)); then
    status=1
fi
exit "$status"
