#!/usr/bin/python3 -B
"""Reads the clock's accessible tree over AT-SPI, as a screen reader would,
and drives its dialogs by keyboard (keys typed with xdotool into the X
display). Run on a desktop with a session bus, against a clock started with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.

    atspi_probe.py TRAY_ICON_WINDOW

Prints the tree of the clock and of each dialog, then "ok: ..." for each
check passed; exits 1 at the first check that fails.
"""
import re
import subprocess
import sys
import time

import pyatspi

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


def check_clock(app):
    clock = wait_for("the clock window Form2", 10,
                     lambda: find(app, pyatspi.ROLE_FILLER, "Form2") or find(app, pyatspi.ROLE_FRAME))
    print("The clock's accessible tree:")
    describe(clock)
    reading = next((e for e in walk(clock) if re.fullmatch(r"\d\d:\d\d:\d\d", e.name or "")), None)
    if not reading:
        fail("no element of the clock is named with the time")
    ok("the reading is one element named with the time: %r" % reading.name)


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
    icon = sys.argv[1]
    app = wait_for("the clock on the accessibility bus", 15, application)
    check_clock(app)
    check_options(icon)
    check_about(icon)


main()
