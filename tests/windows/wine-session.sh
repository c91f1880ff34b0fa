# shellcheck shell=bash
# A private Wine for running the Windows build, inside a private X desktop
# (scripts/desktop-session.sh). Source this file, then:
#
#   wine_session_start DIR
#       Makes a fresh 64-bit Wine prefix in DIR/wine (about 8 s) and starts
#       its desktop process (explorer.exe, which hosts the notification area
#       and docks every tray icon into the X tray), before any program under
#       test: an icon added before it was up would never dock.
#   wine_run PROGRAM ARGS...      runs a Windows program and waits for it
#   wine_spawn LOG PROGRAM ARGS... starts one in the background; PID in WINE_LAST_PID
#   wine_path UNIX_PATH           the same path as Windows programs see it
#   wine_session_stop
#       Ends every process of the prefix (wineserver -k) and waits until the
#       wineserver has gone. Safe to call more than once.

WINE64=/usr/lib/wine/wine64

wine_session_start() { # DIR
    export WINEPREFIX=$1/wine
    export WINEDEBUG=-all
    # No offer to download Mono or Gecko: nothing here needs them.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    # Wine's audio goes to the session's PulseAudio like any other program's.
    rm -rf "$WINEPREFIX"
    "$WINE64" wineboot --init >/dev/null 2>&1
    # A program that crashes ends there, rather than waiting in Wine's
    # debugger for someone to look.
    "$WINE64" reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
        /v Debugger /f >/dev/null 2>&1
    # The dialogs' font, MS Sans Serif, is one every Windows has and Wine
    # lacks: without it Qt takes the first family of the system's, a serif
    # one with tall lines. DejaVu Sans stands in for it, as fontconfig has
    # it stand in for the Linux program.
    "$WINE64" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS Sans Serif' \
        /t REG_SZ /d 'DejaVu Sans' /f >/dev/null 2>&1
    local deadline=$((SECONDS + 20))
    until _wine_desktop_up; do
        if ((SECONDS > deadline)); then
            echo "wine-session: Wine's desktop process did not start" >&2
            return 1
        fi
        sleep 0.1
    done
}

# A process of this prefix whose command line matches PATTERN:
# other Wine sessions of the same user (another test, a benchmark) run
# processes of their own, told apart by the prefix in their environment.
wine_session_pid() { # PATTERN
    local pid
    for pid in $(pgrep -f -u "$(id -u)" "$1"); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
            echo "$pid"
            return 0
        fi
    done
    return 1
}

# The desktop process of this prefix.
_wine_desktop_up() { wine_session_pid 'explorer.exe /desktop' >/dev/null; }

wine_run() {
    "$WINE64" "$@"
}

wine_spawn() { # LOG PROGRAM ARGS...
    local log=$1
    shift
    "$WINE64" "$@" >"$log" 2>&1 &
    WINE_LAST_PID=$!
}

wine_path() { # UNIX_PATH
    local p
    p=$(readlink -f "$1")
    printf 'Z:%s\n' "${p//\//\\}"
}

wine_session_stop() {
    [[ -n ${WINEPREFIX:-} ]] || return 0
    wineserver -k 2>/dev/null || true
    # -w waits until the wineserver of the prefix has ended.
    timeout 20 wineserver -w 2>/dev/null || true
}
