#!/usr/bin/python3 -B
"""Reads the clock's accessible tree over AT-SPI, as a screen reader would,
and drives its dialogs by keyboard (keys typed with xdotool into the X
display). Run on a desktop with a session bus, against a clock started with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.

    atspi_probe.py TRAY_ICON_WINDOW CLOCK_WINDOW

Prints the tree of the clock and of each dialog, then "ok: ..." for each
check passed; exits 1 at the first check that fails.
"""
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

PROGRAM = "vekta-dezez"


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def ok(message):
    print("ok: " + message, flush=True)


def wait_for(what, seconds, probe):
    """Calls probe every 50 ms until it returns something true."""
    end = time.monotonic() + seconds
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > end:
            fail("gave up waiting for " + what)
        time.sleep(0.05)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True)


def has(element, state):
    return element.getState().contains(state)


def children(element):
    return [c for c in (element.getChildAtIndex(i) for i in range(element.childCount)) if c]


def walk(element):
    yield element
    for child in children(element):
        yield from walk(child)


def find(root, role, name=None):
    for element in walk(root):
        if element.getRole() == role and (name is None or element.name == name):
            return element
    return None


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app.name == PROGRAM:
            return app
    return None


def describe(element, depth=0):
    states = [pyatspi.stateToString(s) for s in (pyatspi.STATE_FOCUSABLE, pyatspi.STATE_FOCUSED,
                                                  pyatspi.STATE_CHECKED) if has(element, s)]
    try:
        action = element.queryAction()
        actions = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        actions = []
    line = "  " * depth + "[%s] %r" % (element.getRoleName(), element.name)
    if states:
        line += " " + ",".join(states)
    if actions:
        line += " actions: " + ",".join(actions)
    print(line)
    for child in children(element):
        describe(child, depth + 1)


def labelled_by(element):
    names = []
    for relation in element.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def focused(root):
    for element in walk(root):
        if has(element, pyatspi.STATE_FOCUSED):
            return element
    return None


def open_from_tray(icon, downs, role, name):
    """Opens the tray menu with a right click and picks the item `downs`
    steps down with the keyboard; returns the dialog once it is in the tree."""
    subprocess.run(["xdotool", "mousemove", "--window", icon, "10", "10", "click", "3"], check=True)
    time.sleep(0.5)
    keys(*(["Down"] * downs), "Return")
    return wait_for("%s %r in the accessible tree" % (role, name), 10,
                    lambda: find(application(), role, name))


def reading_of(clock):
    return next((e for e in walk(clock) if e.getRole() == pyatspi.ROLE_FILLER
                 and re.fullmatch(r"[\d.:]{10}|\d\d:\d\d:\d\d", e.name or "")), None)


def check_clock(app):
    clock = wait_for("the clock window 'VEKTA-Dezez'", 10,
                     lambda: find(app, pyatspi.ROLE_FRAME, "VEKTA-Dezez"))
    print("The clock's accessible tree:")
    describe(clock)
    if not has(clock, pyatspi.STATE_FOCUSABLE):
        fail("the clock window cannot take the focus")
    reading = reading_of(clock)
    if not reading or not re.fullmatch(r"\d\d:\d\d:\d\d", reading.name):
        fail("no element of the clock is named with the time")
    if reading.childCount != 1:
        fail("the reading holds %d elements, not just the round button" % reading.childCount)
    ok("the clock is a window named 'VEKTA-Dezez'; the reading is one element named %r"
       % reading.name)

    button = find(clock, pyatspi.ROLE_PUSH_BUTTON, "Anzeige wechseln")
    if not button:
        fail("no button named 'Anzeige wechseln'")
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail("the round button's actions are %r" % names)
    patterns = [r"\d\d\.\d\d\.\d\d\d\d", r"[\d.]{10}", r"\d\d:\d\d:\d\d"]
    shown = []
    for pattern in patterns:
        action.doAction(names.index("Press"))
        wait_for("the reading to step to %s" % pattern, 5,
                 lambda: re.fullmatch(pattern, reading_of(clock).name or ""))
        shown.append(reading_of(clock).name)
    ok("the round button's press action steps the reading: %s" % " -> ".join(shown))
    return clock


class FocusEvents:
    """The focus events the clock sends over AT-SPI, as a screen reader hears
    them: a popup menu is not in the application's tree, its items are
    announced as they get the focus."""

    def __init__(self):
        self.heard = []
        pyatspi.Registry.registerEventListener(self._on_event, "object:state-changed:focused")

    def _on_event(self, event):
        if event.detail1:
            self.heard.append((event.source.getRoleName(), event.source.name))

    def pump(self):
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass

    def wait_for(self, what, role, name):
        def heard():
            self.pump()
            return (role, name) in self.heard
        wait_for(what, 5, heard)
        self.heard.clear()


def check_clock_menu_keys(clock_window):
    """The Menu key and Shift+F10 on the focused clock open its menu, which
    the keyboard then works: Down to an item, Return to choose it, Esc."""
    events = FocusEvents()
    subprocess.run(["xdotool", "windowfocus", "--sync", clock_window], timeout=5, check=True)
    clock = find(application(), pyatspi.ROLE_FRAME, "VEKTA-Dezez")
    wait_for("the clock to have the focus", 5, lambda: has(clock, pyatspi.STATE_FOCUSED))
    events.pump()
    events.heard.clear()

    keys("shift+F10", "Down")
    events.wait_for("Shift+F10 and Down to focus the menu's first item", "menu item",
                    "VEKTA-Dezez V1.13")
    keys("Escape")
    events.wait_for("Esc to give the focus back to the clock", "frame", "VEKTA-Dezez")
    ok("Shift+F10 opens the clock's menu, Down reaches its first item, Esc closes it")

    keys("Menu", "Down", "Down", "Down", "Down", "Down")
    events.wait_for("the Menu key and Down to reach 'Optionen'", "menu item", "Optionen")
    keys("Return")
    wait_for("'Optionen' chosen by keyboard to open the options dialog", 10,
             lambda: find(application(), pyatspi.ROLE_DIALOG, "VEKTA-Dezez Optionen"))
    keys("Escape")
    wait_for("Escape to close the options dialog", 5,
             lambda: not find(application(), pyatspi.ROLE_DIALOG, "VEKTA-Dezez Optionen"))
    ok("the Menu key opens the menu, and 'Optionen' is chosen from it by keyboard")


def check_options(icon):
    dialog = open_from_tray(icon, 5, pyatspi.ROLE_DIALOG, "VEKTA-Dezez Optionen")
    print("The options dialog's accessible tree:")
    describe(dialog)
    ok("the options dialog is a dialog named 'VEKTA-Dezez Optionen'")
    for name in ("Stunden", "Minuten"):
        box = find(dialog, pyatspi.ROLE_TEXT, name)
        if not box:
            fail("no text box named %r" % name)
        if name not in labelled_by(box):
            fail("the box %r is labelled by %r" % (name, labelled_by(box)))
    ok("the hour and minute boxes are named and labelled by 'Stunden' and 'Minuten'")

    alarm = find(dialog, pyatspi.ROLE_CHECK_BOX, "Alarm aktivieren")
    standby = next((e for e in walk(dialog) if e.getRole() == pyatspi.ROLE_CHECK_BOX
                    and e.name.startswith("Schwarzer Schirm")), None)
    if not alarm or not standby:
        fail("the two check boxes are not in the tree")
    wait_for("the focus on 'Alarm aktivieren'", 5, lambda: has(alarm, pyatspi.STATE_FOCUSED))
    # With the alarm off the time boxes are disabled: Tab goes on to standby.
    keys("Tab")
    wait_for("Tab to move the focus to the standby check box", 5,
             lambda: has(standby, pyatspi.STATE_FOCUSED))
    keys("shift+Tab", "space")
    wait_for("Space to tick 'Alarm aktivieren'", 5, lambda: has(alarm, pyatspi.STATE_CHECKED))
    keys("Tab")
    hours = find(dialog, pyatspi.ROLE_TEXT, "Stunden")
    wait_for("Tab to reach the hour box once the alarm is on", 5,
             lambda: has(hours, pyatspi.STATE_FOCUSED))
    ok("Tab and Space move through and tick the controls")
    # Alt+S, after the caption was rewritten at opening ("... nach 4 Minuten.").
    was = has(standby, pyatspi.STATE_CHECKED)
    keys("alt+s")
    wait_for("Alt+S to reach the standby check box", 5,
             lambda: has(standby, pyatspi.STATE_FOCUSED) and has(standby, pyatspi.STATE_CHECKED) != was)
    ok("Alt+S reaches %r" % standby.name)
    keys("Escape")
    wait_for("Escape to close the options dialog", 5,
             lambda: not find(application(), pyatspi.ROLE_DIALOG, "VEKTA-Dezez Optionen"))
    ok("Escape closes the options dialog")


def check_about(icon):
    dialog = open_from_tray(icon, 1, pyatspi.ROLE_DIALOG, "VEKTA-Dezez Info")
    print("The about box's accessible tree:")
    describe(dialog)
    button = find(dialog, pyatspi.ROLE_PUSH_BUTTON, "OK")
    if not button:
        fail("the about box has no OK button")
    wait_for("the focus on OK", 5, lambda: has(button, pyatspi.STATE_FOCUSED))
    keys("Return")
    wait_for("Enter to close the about box", 5,
             lambda: not find(application(), pyatspi.ROLE_DIALOG, "VEKTA-Dezez Info"))
    ok("the about box is a dialog named 'VEKTA-Dezez Info'; Enter on OK closes it")


def main():
    icon, clock_window = sys.argv[1], sys.argv[2]
    app = wait_for("the clock on the accessibility bus", 15, application)
    check_clock(app)
    check_options(icon)
    check_about(icon)
    check_clock_menu_keys(clock_window)


main()
