#!/usr/bin/env bash
# The Windows build under Wine, on the private X desktop of with-desktop.sh
# (Xvfb, openbox, trayer, PulseAudio with a null sink):
#   1. the core and widget unit tests (core_tests.exe, ui_tests.exe);
#   2. the program from the portable package, driven from outside as a user
#      would: its face beside the Linux program's, the round button, the
#      tray icon and its menu, the standby screen, the alarm and its sound,
#      the options dialog, a second start, the end of the session, quitting;
#   3. the installer: a silent install, the installed program, the
#      uninstaller.
#
#   wine_tests.sh BUILD_DIR STAGE_DIR INSTALLER [LINUX_PROGRAM]
#
# Without LINUX_PROGRAM the comparison with the Linux face is left out, and
# said so. Leaves no process behind: Wine's are ended with wineserver -k.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
stage=$(cd "$2" && pwd)
installer=$(readlink -f "$3")
linux_program=${4:-}
qt=$(cat "$build/qt-prefix")

work=$(mktemp -d)
# shellcheck source=wine-session.sh
source "$here/wine-session.sh"

linux_pid=""
cleanup() {
    [[ -n $linux_pid ]] && kill "$linux_pid" 2>/dev/null && wait "$linux_pid" 2>/dev/null
    wine_session_stop
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
pass() { echo "ok: $*"; }
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# Retries COMMAND every 100 ms until it succeeds or SECONDS pass.
within() { # SECONDS COMMAND...
    local deadline=$((${EPOCHREALTIME/[.,]/} + $1 * 1000000))
    shift
    until "$@"; do
        ((${EPOCHREALTIME/[.,]/} < deadline)) || return 1
        sleep 0.1
    done
}

echo "wine-tests: making a Wine prefix"
wine_session_start "$work" || exit 1

program_dir=$WINEPREFIX/drive_c/VEKTA-Dezez
exe='C:\VEKTA-Dezez\vekta-dezez.exe'
key='HKCU\Software\Vekta_Devur'

reg_get() { # SECTION KEY -> the value's text
    wine_run reg query "$key\\$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 *REG_SZ *//p"
}
reg_type() { # SECTION KEY -> REG_SZ, REG_DWORD, ...
    wine_run reg query "$key\\$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v k="$2" '$1 == k { print $2 }'
}
reg_set() { # SECTION KEY VALUE
    wine_run reg add "$key\\$1" /v "$2" /t REG_SZ /d "$3" /f >/dev/null 2>&1
}
reg_is() { [[ $(reg_get "$1" "$2") == "$3" ]]; }

# The clock's window: the visible window of Wine's program class that is
# wider than tall (menus and the standby screen are told apart by size).
window_of_class() { # CLASS [MIN_HEIGHT MAX_HEIGHT]
    local id w h
    for id in $(xdotool search --onlyvisible --class "$1" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=')" || continue
        w=$WIDTH h=$HEIGHT
        if ((h >= ${2:-20} && h <= ${3:-60} && w > h)); then
            echo "$id"
            return 0
        fi
    done
    return 1
}
clock_window() { window_of_class vekta-dezez.exe 20 60; }
geometry_of() { # WINDOW -> X Y W H
    xdotool getwindowgeometry --shell "$1" | awk -F= '/^(X|Y|WIDTH|HEIGHT)=/ { printf "%s ", $2 }'
}
full_screen_window() {
    local id
    for id in $(xdotool search --onlyvisible --class vekta-dezez.exe 2>/dev/null); do
        read -r x y w h < <(geometry_of "$id")
        if ((x == 0 && y == 0 && w == 1280 && h == 1024)); then
            echo "$id"
            return 0
        fi
    done
    return 1
}
no_full_screen_window() { ! full_screen_window >/dev/null; }
running() { kill -0 "$1" 2>/dev/null; }
ended() { ! kill -0 "$1" 2>/dev/null; }


unit_tests() {
# ---- 1. Unit tests ---------------------------------------------------------
# Qt's DLLs and the compiler's runtime are found through WINEPATH, Qt's
# plugins from Qt's own prefix.
export WINEPATH="$(wine_path "$qt/bin");$(wine_path /usr/lib/gcc/x86_64-w64-mingw32/12-posix);$(wine_path /usr/x86_64-w64-mingw32/lib)"
# The core tests in one process. The widget tests each in a process of
# their own: under Wine a test's windows and timers can outlive it into the
# next one's event loop, which on Linux they do not.
# The widget tests run on Qt's offscreen platform, but those that measure
# or draw text on Qt's native Windows platform: the offscreen one on Windows
# looks for fonts in a folder of its own, not among the system's, and finds
# none of those the tests name. (The others stay offscreen, where no window
# manager places their windows.) The platform is named in a variable of the
# tests' own: Wine hands no QT_* variable on to a Windows program.
text_suites=" FrmAboutTest WrappingCheckBox TrayMenu "
started=$SECONDS
if (cd "$build" && wine_run core_tests.exe --gtest_brief=1 >"$work/core_tests.log" 2>&1); then
    pass "core_tests.exe under Wine ($(grep -m1 -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$work/core_tests.log"), $((SECONDS - started)) s)"
else
    fail "core_tests.exe under Wine:"
    grep -E '^\[  FAILED|Failure' "$work/core_tests.log" | head -40 >&2
    tail -5 "$work/core_tests.log" >&2
fi
started=$SECONDS
ui_tests=$(cd "$build" && wine_run ui_tests.exe --gtest_list_tests 2>/dev/null | tr -d '\r' |
    awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
ran=0 failed=()
for t in $ui_tests; do
    ran=$((ran + 1))
    platform=offscreen
    [[ $text_suites == *" ${t%%.*} "* ]] && platform=windows
    if ! (cd "$build" && VEKTA_TEST_PLATFORM=$platform timeout 120 "$WINE64" ui_tests.exe \
            --gtest_filter="$t" >"$work/ui_test.log" 2>&1); then
        failed+=("$t")
        { echo "--- $t"; grep -v '^\[ *\(RUN\|OK\) ' "$work/ui_test.log" | tail -15; } >>"$work/ui_failures.log"
    fi
done
if ((${#failed[@]} == 0 && ran > 0)); then
    pass "ui_tests.exe under Wine: $ran tests, each in its own process ($((SECONDS - started)) s)"
else
    fail "ui_tests.exe under Wine: ${#failed[@]} of $ran failed: ${failed[*]}"
    cat "$work/ui_failures.log" >&2
fi
unset WINEPATH
}

program_checks() {
# ---- 2. The program from the portable package --------------------------------
cp -r "$stage" "$program_dir"
# The regional long-time format of the Linux program's C locale, so that the
# two faces of the time can be compared: the user's own format is a setting
# of the user's, which Wine keeps where Windows does.
wine_run reg add 'HKCU\Control Panel\International' /v sTimeFormat /t REG_SZ /d HH:mm:ss /f >/dev/null 2>&1
# Positions in twips: 15 twips to the pixel at 96 dpi.
reg_set Function Function 1
reg_set Position X 1500
reg_set Position Y 1500
wine_spawn "$work/clock.log" "$exe"
clock_pid=$WINE_LAST_PID
if within 20 clock_window >/dev/null; then
    win=$(clock_window)
    read -r x y w h < <(geometry_of "$win")
    if ((x == 100 && y == 100)); then
        pass "the clock window is up at its stored place 100,100 (${w}x$h)"
    else
        fail "the clock window is at $x,$y, not at its stored place 100,100"
    fi
else
    fail "no clock window within 20 s"; cat "$work/clock.log" >&2
    exit 1
fi

# The same face as the Linux program's: both run side by side, each at a
# place of its own, and the two windows are compared pixel by pixel. The
# time reading changes every second, so a differing pair is shot again.
same_face() { # LINUX_WINDOW WINDOWS_WINDOW
    local lx ly lw lh wx wy ww wh
    read -r lx ly lw lh < <(geometry_of "$1")
    read -r wx wy ww wh < <(geometry_of "$2")
    ((lw == ww && lh == wh)) || { echo "sizes differ: ${lw}x$lh and ${ww}x$wh"; return 1; }
    import -window root "$work/shot.png" 2>/dev/null
    convert "$work/shot.png" -crop "${lw}x$lh+$lx+$ly" +repage "$work/linux-face.png"
    convert "$work/shot.png" -crop "${ww}x$wh+$wx+$wy" +repage "$work/windows-face.png"
    local differing
    differing=$(compare -metric AE "$work/linux-face.png" "$work/windows-face.png" null: 2>&1)
    [[ $differing == 0 ]] || { echo "$differing pixels differ"; return 1; }
}
click_button() { # WINDOW: the round button at the left end
    local x y w h
    read -r x y w h < <(geometry_of "$1")
    xdotool mousemove $((x + 18)) $((y + 18)) click 1
}
if [[ -n $linux_program ]]; then
    mkdir -p "$work/linux-config"
    printf '[Function]\nFunction=1\n\n[Position]\nX=1500\nY=4500\n' >"$work/linux-config/Vekta_Devur.conf"
    XDG_CONFIG_HOME=$work/linux-config QT_QPA_PLATFORM=xcb "$linux_program" >"$work/linux.log" 2>&1 &
    linux_pid=$!
    linux_window() { window_of_class vekta-dezez 20 60 | head -1; }
    linux_win=""
    linux_only() {
        local id
        for id in $(xdotool search --onlyvisible --pid "$linux_pid" 2>/dev/null); do
            read -r _ _ w h < <(geometry_of "$id")
            ((h >= 20 && h <= 60 && w > h)) && { linux_win=$id; return 0; }
        done
        return 1
    }
    if within 20 linux_only; then
        for reading in Uhrzeit Datum Sternzeit; do
            why=""
            # Each program turns to the new second on its own wake-up: a shot
            # between the two shows different seconds, so several are taken.
            for _ in $(seq 15); do
                why=$(same_face "$linux_win" "$win") && break
                sleep 0.23
            done
            if [[ -z $why ]]; then
                pass "reading $reading: the face is pixel for pixel the Linux program's"
            else
                fail "reading $reading: the face differs from the Linux program's: $why"
                cp "$work/shot.png" "$build/wine-face-$reading.png" 2>/dev/null
            fi
            click_button "$linux_win"
            click_button "$win"
            # Away from both buttons, which light up under the pointer.
            xdotool mousemove 640 700
            sleep 0.5
        done
        kill "$linux_pid" && wait "$linux_pid" 2>/dev/null
        linux_pid=""
    else
        fail "the Linux program showed no window"
    fi
    # Three clicks went round once: back at the time.
    within 3 reg_is Function Function 1 && pass "three clicks of the round button: back at the time" ||
        fail "after three clicks the stored reading is $(reg_get Function Function), not 1"
else
    echo "skipped: no Linux program to compare the face with"
fi

click_button "$win"
if within 3 reg_is Function Function 2; then
    pass "a click on the round button shows the date, and the registry holds it: $(reg_type Function Function) \"2\""
else
    fail "after a click the registry holds Function=$(reg_get Function Function), not 2"
fi

# The tray icon: docked into trayer by Wine's explorer. Looked up anew for
# every click: the explorer docks an icon afresh when the program changes it.
tray_icon() {
    xwininfo -tree -name panel 2>/dev/null | awk '/"explorer.exe"/ { print $1; exit }' | grep .
}
# Wine keeps windows of its own for the X windows around a docked icon (the
# tray's socket, its panel, the window manager's frame) and finds the window
# under a click among them. It can miss the panel growing to hold the icon
# and keep it 2 pixels wide; then every click on the icon lands on the panel
# and never reaches the program (tests/windows/foreign_window_geometry.cpp).
# Before each click on the icon Wine's picture is set to the X server's, and
# any mismatch is told.
match_wine_to_x_windows() {
    local xwin x y w h info ax ay aw ah
    while read -r xwin x y w h; do
        info=$(xwininfo -id "$xwin" 2>/dev/null) || continue
        ax=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
        ay=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
        aw=$(sed -n 's/^ *Width: *//p' <<<"$info")
        ah=$(sed -n 's/^ *Height: *//p' <<<"$info")
        [[ "$x $y $w $h" == "$ax $ay $aw $ah" ]] && continue
        echo "  (Wine had X window $xwin at $x,$y ${w}x$h, the X server at $ax,$ay ${aw}x$ah: set to the X server's)"
        wine_run "$build/foreign_window_geometry.exe" "$xwin" "$ax" "$ay" "$aw" "$ah" ||
            echo "  (could not set Wine's window for $xwin)" >&2
    done < <(wine_run "$build/foreign_window_geometry.exe" 2>/dev/null | tr -d '\r')
}
if within 10 tray_icon >/dev/null; then
    icon=$(tray_icon)
    pass "the tray icon is docked in the notification area"
else
    fail "no tray icon in trayer's panel"
    icon=""
fi
# The popup menus: the visible windows of the program taller than 30 pixels
# that are neither the clock nor a full-screen one, the first opened first.
menu_windows() {
    local id x y w h
    for id in $(xdotool search --onlyvisible --class vekta-dezez.exe 2>/dev/null); do
        [[ $id == "$win" ]] && continue
        read -r x y w h < <(geometry_of "$id")
        ((h > 30 && w < 1280)) && echo "$id"
    done
}
menu_window() { menu_windows | head -1 | grep .; }
# The menu's items are clicked, not typed: Wine gives a popup of a program
# that is not in the foreground no keyboard focus. Rows from the menu's top
# in the Windows style at 96 dpi, separators included.
declare -A menu_row=([Info]=12 [Anzeige]=43 [Standby]=75 [OnTop]=106 [Optionen]=127 [Beenden]=158)
declare -A reading_row=([Uhrzeit]=12 [Datum]=33 [Sternzeit]=54)
# A right click on the icon, and a second one if no menu came, as a user
# clicks again. The menu must open from a right click on the icon and
# nothing else.
right_click_icon() {
    match_wine_to_x_windows
    xdotool mousemove --window "$(tray_icon)" 10 10 click 3
    within 5 menu_window >/dev/null
}
open_tray_menu() {
    right_click_icon || right_click_icon && return 0
    echo "  (no menu after two right clicks on the icon)" >&2
    return 1
}
click_in_menu() { # MENU_WINDOW ROW
    local x y w h
    read -r x y w h < <(geometry_of "$1")
    xdotool mousemove $((x + 40)) $((y + $2)) sleep 0.2 click 1
}
choose_from_tray() { # ITEM
    open_tray_menu || return 1
    click_in_menu "$(menu_window)" "${menu_row[$1]}"
}
# Closes whatever menu is open with a click beside it, as a user would.
no_menu() { ! menu_window >/dev/null; }
close_menus() {
    xdotool mousemove 640 600 click 1
    within 3 no_menu
}
choose_reading_from_tray() { # READING
    local main sub x y w h
    open_tray_menu || return 1
    main=$(menu_window)
    read -r x y w h < <(geometry_of "$main")
    # A click on a submenu's item opens it at once.
    xdotool mousemove $((x + 40)) $((y + ${menu_row[Anzeige]})) sleep 0.2 click 1
    submenu() { menu_windows | grep -v "^$main\$" | head -1 | grep .; }
    within 5 submenu >/dev/null || { echo "  (the menu opened, its reading submenu did not)" >&2; return 1; }
    click_in_menu "$(submenu)" "${reading_row[$1]}"
}
if [[ -n $icon ]]; then
    # Anzeige > Sternzeit from the menu.
    if choose_reading_from_tray Sternzeit && within 3 reg_is Function Function 3; then
        pass "the tray menu opens on the right button and its reading item works"
    else
        fail "the tray menu did not switch the reading (Function=$(reg_get Function Function))"
        close_menus
    fi

    # A left double click: the standby screen covers the screen; a key ends
    # it. A second double click if none came, as for the right click.
    double_click_icon() {
        match_wine_to_x_windows
        xdotool mousemove --window "$(tray_icon)" 10 10 click --repeat 2 --delay 80 1
        within 5 full_screen_window >/dev/null
    }
    # Black where nothing is drawn (far below the lines), the emblem drawn
    # in the middle of the band above them.
    standby_looks_right() {
        local x y w h corner emblem
        read -r x y w h < <(geometry_of "$(full_screen_window)")
        import -window root "$work/standby.png" 2>/dev/null
        corner=$(convert "$work/standby.png" -crop "40x40+$((x + 10))+$((y + h - 50))" +repage \
            -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)
        emblem=$(convert "$work/standby.png" -crop "200x150+$((x + w / 2 - 100))+$((y + h / 7 + 40))" \
            +repage -format '%[fx:mean]' info:)
        awk -v c="$corner" -v e="$emblem" 'BEGIN { exit !(c == 0 && e > 0.1) }' ||
            { echo "  (corner ${corner}, emblem's mean $emblem)" >&2; return 1; }
    }
    if double_click_icon || double_click_icon; then
        pass "a double click on the tray icon opens the standby screen over the whole screen"
        sleep 0.5
        standby_looks_right && pass "the standby screen is black around its emblem and lines" ||
            fail "the standby screen is not black with the emblem drawn"
        xdotool key shift
        within 5 no_full_screen_window &&
            pass "a key closes the standby screen" || fail "the standby screen stayed after a key"
    else
        fail "no full-screen standby screen after a double click on the tray icon"
    fi
fi

# The alarm at the next whole minute (with at least 8 s to go): the alarm
# screen comes up and its sound reaches the null sink.
now=$(date +%s)
at=$(((now / 60 + 1) * 60))
((at - now < 8)) && at=$((at + 60))
alarm_time=$(date -d "@$at" +%H:%M:00)
reg_set Optionen Alarmzeit "$alarm_time"
reg_set Optionen Alarm 1
echo "wine-tests: waiting for the alarm at $alarm_time"
sleep $((at - $(date +%s) - 2))
parec --raw -d null.monitor --format=s16le --rate=44100 --channels=2 --latency-msec=200 2>/dev/null |
    head -c $((44100 * 4 * 8)) >"$work/alarm.raw" &
recorder=$!
if within 10 full_screen_window >/dev/null; then
    pass "the alarm screen came up at $alarm_time"
else
    fail "no alarm screen at $alarm_time"
fi
wait "$recorder"
sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/alarm.raw" -n stat 2>"$work/alarm.stat"
rms=$(awk '/RMS +amplitude/ { print $3 }' "$work/alarm.stat")
if awk -v r="${rms:-0}" 'BEGIN { exit !(r > 0.01) }'; then
    pass "the alarm sound reached the audio server (RMS $rms)"
else
    fail "no alarm sound on the null sink (RMS ${rms:-none})"
fi
# A click ends it as a key does; Wine gives the keys to the window that has
# the X focus, which a screen put up by a timer need not have.
xdotool mousemove 640 512 click 1
within 5 no_full_screen_window || fail "the alarm screen stayed after a click"
reg_set Optionen Alarm 0

# The options dialog from the tray menu: its window comes up, and Escape
# closes it without storing anything.
options_window() { xdotool search --onlyvisible --name '^Optionen$' 2>/dev/null | head -1 | grep .; }
if [[ -n $icon ]] && choose_from_tray Optionen && within 10 options_window >/dev/null; then
    pass "the tray menu opens the options dialog"
    # Typed, not sent to the window: Wine takes no keys sent to a window.
    # The dialog came up active, so the keyboard is its.
    xdotool key Escape
    no_options_window() { ! options_window >/dev/null; }
    within 5 no_options_window || fail "Escape did not close the options dialog"
else
    fail "the options dialog did not open from the tray menu"
fi

# A second start hands over to the running clock and ends.
started=${EPOCHREALTIME/[.,]/}
wine_run "$exe" >"$work/second.log" 2>&1
second_status=$?
spent=$(((${EPOCHREALTIME/[.,]/} - started) / 1000))
if ((second_status == 0)) && running "$clock_pid"; then
    pass "a second start handed over and ended after $spent ms; the first clock runs on"
else
    fail "second start: status $second_status, first clock running: $(running "$clock_pid" && echo yes || echo no)"
fi

# The end of the session stores the place: the place in the registry is
# changed behind the program's back, then Wine ends the session as Windows
# does (WM_QUERYENDSESSION, WM_ENDSESSION); only the program's own store
# brings back its place, 100,100. (The window is not moved from outside for
# this: Wine does not hear of an X move of a window it has not handed to the
# window manager, which on Windows has no counterpart.)
reg_set Position X 0
reg_set Position Y 0
end_session() { wine_run wineboot --end-session >>"$work/end-session.log" 2>&1; }
end_session
if ! within 15 ended "$clock_pid"; then
    # Seen once in about a dozen runs, cause not found: Wine's end of the
    # session left the clock running. It is ended once more, and the
    # place must still come from the program's own store.
    echo "  (the clock still ran 15 s after Wine's end of the session; wineboot said:" \
        "'$(tail -n 3 "$work/end-session.log" | tr '\n' ' ')', the clock:" \
        "'$(tail -n 3 "$work/clock.log" | tr '\n' ' ')'; the session is ended once more)"
    end_session
fi
if within 15 ended "$clock_pid"; then
    wait "$clock_pid" 2>/dev/null
    x=$(reg_get Position X) y=$(reg_get Position Y)
    if [[ $x == 1500 && $y == 1500 ]]; then
        pass "the end of the session stored the place (1500, 1500 twips) and ended the clock"
    else
        fail "after the end of the session the registry holds the place $x, $y, not 1500, 1500"
    fi
else
    fail "the clock did not end with the session"
    kill "$clock_pid" 2>/dev/null
fi

# Quitting from the menu stores the place too.
wine_session_start "$work" || exit 1
cp -r "$stage" "$program_dir"
reg_set Position X 3000
reg_set Position Y 3000
wine_spawn "$work/clock2.log" "$exe"
clock_pid=$WINE_LAST_PID
if within 20 clock_window >/dev/null && within 10 tray_icon >/dev/null; then
    win=$(clock_window)
    icon=$(tray_icon)
    sleep 1
    # The place in the registry is changed behind the program's back: only
    # the program's own store as it quits brings back its place, 200,200.
    reg_set Position X 0
    reg_set Position Y 0
    choose_from_tray Beenden
    if within 15 ended "$clock_pid" && reg_is Position X 3000 && reg_is Position Y 3000; then
        pass "\"Beenden\" stored the place and ended the clock"
    else
        fail "\"Beenden\": running $(running "$clock_pid" && echo yes || echo no), place $(reg_get Position X), $(reg_get Position Y)"
    fi
else
    fail "the second run of the clock did not come up"
fi
# Ended by the session's end below if "Beenden" did not end it.
running "$clock_pid" || wait "$clock_pid" 2>/dev/null
}

installer_checks() {
# ---- 3. The installer -------------------------------------------------------
install_dir=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Programs/VEKTA-Dezez
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VEKTA-Dezez'
if wine_run "$installer" /S && [[ -f $install_dir/vekta-dezez.exe && -f $install_dir/platforms/qwindows.dll ]]; then
    pass "the installer installed silently into %LOCALAPPDATA%\\Programs\\VEKTA-Dezez"
else
    fail "the silent install left no program in $install_dir"
fi
if wine_run reg query "$uninstall_key" /v UninstallString >/dev/null 2>&1; then
    pass "the uninstaller is listed under the user's Uninstall key"
else
    fail "no uninstall entry under $uninstall_key"
fi
reg_set Function Function 3
wine_run "$install_dir/uninstall.exe" /S
timeout 30 wineserver -w 2>/dev/null
if [[ ! -e $install_dir ]] && ! wine_run reg query "$uninstall_key" >/dev/null 2>&1 &&
    reg_is Function Function 3; then
    pass "the uninstaller removed the program and its entry and left the settings"
else
    fail "after uninstalling: folder $( [[ -e $install_dir ]] && echo left || echo gone), settings $(reg_get Function Function)"
fi
}

# WINE_TESTS picks parts (default all): units, program, installer.
parts=,${WINE_TESTS:-units,program,installer},
[[ $parts == *,units,* ]] && unit_tests
[[ $parts == *,program,* ]] && program_checks
[[ $parts == *,installer,* ]] && installer_checks

if ((failures > 0)); then
    echo "wine-tests: $failures check(s) failed" >&2
    exit 1
fi
echo "wine-tests: all checks passed"
