#!/usr/bin/env bash
# The clock in GNOME Shell: headless gnome-shell 43 with XWayland and
# Debian's AppIndicator extension as the tray, on a private session bus;
# input through org.gnome.Mutter.RemoteDesktop, and the shell looked at
# through org.gnome.Shell.Eval (a small extension of the tests' own turns on
# the unsafe mode that Eval needs).
#
#   gnome_shell_session_test.sh BINARY MUTTER_INPUT SHELL_EVAL EVAL_EXTENSION BUS_IDLE_PROBE
#
# Checks, watched from outside:
# - the clock's icon shows in the top bar through the extension, with the
#   clock's menu;
# - clicked with the pointer, the icon opens that menu, and "Standby-Modus"
#   clicked there opens the standby screen;
# - the standby screen covers the whole output, the top bar hidden, and the
#   bar is back once Shift has closed the screen;
# - nothing answers there to hold the screen saver off (no settings daemon,
#   no session manager), and the clock says so;
# - the shell's idle time over D-Bus reaches the clock's source for it: a key
#   typed is seen.
# Exit status 77 (skipped) without gnome-shell or the extension.
set -euo pipefail

binary=$1
input=$2
shell_eval=$3
eval_extension=$4
probe=$5
work=$(mktemp -d "${TMPDIR:-/tmp}/vekta-gnome-shell.XXXXXX")
mkdir -m 700 "$work/xdg" "$work/config"
bus=""
system_bus=""
display=""
user_command() {
    cmd=(env -i HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg" XDG_CONFIG_HOME="$work/config"
        PATH=/usr/bin:/bin DBUS_SESSION_BUS_ADDRESS="$bus"
        DBUS_SYSTEM_BUS_ADDRESS="$system_bus" DISPLAY="$display"
        XAUTHORITY="$(echo "$work"/xdg/.mutter-Xwaylandauth.*)" WAYLAND_DISPLAY=vekta-gnome-shell
        NO_AT_BRIDGE=1 GTK_A11Y=none)
}
# shellcheck source-path=SCRIPTDIR source=compositor_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/compositor_session.sh"
skip_without gnome-shell Xwayland gsettings xwininfo xprop dbus-daemon
start_gnome_shell vekta-gnome-shell "$shell_eval" "$eval_extension"

start_input "$input" "$work/input.log"

# The shell's idle time, as the clock's session-bus source reads it. This
# key is also the remote-desktop session's first, which under gnome-shell
# never reaches an X client (the second does).
idle_reports_keys "$probe" answers "the shell's idle time" send key 0x61

spawn "$work/clock.log" QT_QPA_PLATFORM=xcb "$binary"
wait_for 15 clock_window Form2 >/dev/null || fail "no clock window"

# The extension's button for the clock's icon in the top bar.
icon='Object.entries(Main.panel.statusArea).find(([k, v]) => k.startsWith("appindicator-") && v)?.[1]'
# The middle of an actor on the screen, "X Y".
# shellcheck disable=SC2016 # JavaScript's own ${}
middle='a => { const [x, y] = a.get_transformed_position(), [w, h] = a.get_transformed_size();
    return `${Math.round(x + w / 2)} ${Math.round(y + h / 2)}`; }'
menu_labels() {
    shell "const i = $icon; i?.visible ? i.menu._getMenuItems().map(m => m.label?.text).join('|') : ''"
}
expected='VEKTA-Dezez V1.13||Anzeige||Standby-Modus||Immer im Vordergrund|Optionen||Beenden'
shows_menu() { [[ $(menu_labels) == "$expected" ]]; }
wait_for 10 shows_menu || fail "the top bar shows no icon with the clock's menu: '$(menu_labels)'"
echo "ok: the clock's icon shows in the top bar with its menu"

# A left click at X, Y: the pointer moved there from where the shell says it is.
click_at() { # X Y
    local x y
    read -r x y < <(shell 'global.get_pointer().slice(0, 2).join(" ")')
    send move $(($1 - x)) $(($2 - y))
    send button 272 press
    send button 272 release
}
# shellcheck disable=SC2046 # "X Y"
click_at $(shell "($middle)($icon)")
menu_open() { [[ $(shell "$icon.menu.isOpen") == true ]]; }
wait_for 5 menu_open || fail "a click on the icon did not open its menu"
standby_item="$icon.menu._getMenuItems().find(m => m.label?.text === 'Standby-Modus')"
item_shown() { [[ $(shell "$standby_item.actor.mapped") == true ]]; }
wait_for 5 item_shown || fail "the menu shows no Standby-Modus"
# shellcheck disable=SC2046
click_at $(shell "($middle)($standby_item.actor)")
wait_for 10 clock_window Form5 >/dev/null || fail "Standby-Modus in the top bar's menu opened no standby screen"
echo "ok: the icon's menu opens on a click, and Standby-Modus there opens the standby screen"

read -r screen geometry < <(clock_window Form5)
[[ $geometry == 1280x1024+0+0 ]] || fail "the standby screen covers $geometry"
bar_hidden() { [[ $(shell Main.layoutManager.panelBox.visible) == false ]]; }
wait_for 5 bar_hidden || fail "the top bar stays visible over the standby screen"
[[ $(shell 'global.display.focus_window?.is_fullscreen()') == true ]] ||
    fail "the standby screen is not full screen in the shell's eyes"
echo "ok: the standby screen covers the whole output, the top bar hidden"
says_nothing_holds_saver "$work/clock.log"
shift_closes "$screen" 0xffe1
bar_back() { [[ $(shell Main.layoutManager.panelBox.visible) == true ]]; }
wait_for 5 bar_back || fail "the top bar did not come back"
echo "ok: Shift closes the standby screen, and the top bar is back"

