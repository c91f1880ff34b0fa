#!/usr/bin/python3 -B
"""Runs JavaScript in GNOME Shell through org.gnome.Shell.Eval, on the
session bus given by DBUS_SESSION_BUS_ADDRESS, and prints its value (a
string as it is, anything else as JSON):

  gnome_shell_eval.py CODE

The shell answers only in unsafe mode (the tests' extension
gnome-shell-unsafe-mode@vekta.test turns it on). Exit status 1 when the
shell does not answer, refuses, or the code throws (the error on stderr).
"""

import json
import sys

from gi.repository import Gio, GLib


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    try:
        ok, value = conn.call_sync("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell",
                                   "Eval", GLib.Variant("(s)", (argv[1],)),
                                   GLib.VariantType.new("(bs)"), Gio.DBusCallFlags.NONE,
                                   5000, None).unpack()
    except GLib.Error as e:
        sys.exit(e.message)
    if not ok:
        sys.exit(value or "the shell refused (not in unsafe mode?)")
    value = json.loads(value) if value else None
    print(value if isinstance(value, str) else json.dumps(value))


if __name__ == "__main__":
    main(sys.argv)
