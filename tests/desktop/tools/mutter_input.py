#!/usr/bin/python3 -B
"""Input for a headless mutter through org.gnome.Mutter.RemoteDesktop, on
the session bus given by DBUS_SESSION_BUS_ADDRESS. The remote-desktop
session lives as long as this program's connection, so it reads its
commands from stdin, one a line, and appends "done LINE" to LOG after each:

  mutter_input.py LOG

  key KEYSYM             press and release a key (KEYSYM in hex, 0xffe1)
  move DX DY             move the pointer by DX, DY pixels
  button N press|release press or release pointer button N (272 is left)
"""

import sys

from gi.repository import Gio, GLib

SERVICE = "org.gnome.Mutter.RemoteDesktop"


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(path, interface, method, args=None, reply=None):
        return conn.call_sync(SERVICE, path, interface, method, args,
                              GLib.VariantType.new(reply) if reply else None,
                              Gio.DBusCallFlags.NONE, 5000, None)

    session = call("/org/gnome/Mutter/RemoteDesktop", SERVICE, "CreateSession",
                   None, "(o)").unpack()[0]
    iface = SERVICE + ".Session"
    call(session, iface, "Start")
    with open(argv[1], "a") as log:
        log.write("ready\n")
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "key":
            for down in (True, False):
                call(session, iface, "NotifyKeyboardKeysym",
                     GLib.Variant("(ub)", (int(words[1], 16), down)))
        elif words[0] == "move":
            call(session, iface, "NotifyPointerMotionRelative",
                 GLib.Variant("(dd)", (float(words[1]), float(words[2]))))
        elif words[0] == "button":
            call(session, iface, "NotifyPointerButton",
                 GLib.Variant("(ib)", (int(words[1]), words[2] == "press")))
        with open(argv[1], "a") as log:
            log.write("done %s\n" % line.strip())


if __name__ == "__main__":
    main(sys.argv)
