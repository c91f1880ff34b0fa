#!/usr/bin/python3 -B
"""A desktop session's idle time on the session bus given by
DBUS_SESSION_BUS_ADDRESS, read on every call from a file (a number of ms):

  fake_idle_monitor.py mutter|screensaver IDLE_FILE

mutter       org.gnome.Mutter.IdleMonitor GetIdletime on
             /org/gnome/Mutter/IdleMonitor/Core
screensaver  org.freedesktop.ScreenSaver GetSessionIdleTime
Prints "ready" once it owns its name; runs until SIGTERM.
"""

import sys

from gi.repository import Gio, GLib

from bus_service import own_name, run_until_term

SERVICES = {
    "mutter": ("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
               "org.gnome.Mutter.IdleMonitor", "GetIdletime", "t"),
    "screensaver": ("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                    "org.freedesktop.ScreenSaver", "GetSessionIdleTime", "u"),
}


def main(argv):
    if len(argv) != 3 or argv[1] not in SERVICES:
        sys.exit(__doc__)
    name, path, interface, method, kind = SERVICES[argv[1]]
    idle_file = argv[2]
    xml = ('<node><interface name="%s"><method name="%s"><arg type="%s" direction="out"/>'
           '</method></interface></node>' % (interface, method, kind))
    conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def on_call(_c, _s, _p, _i, _m, _params, invocation):
        with open(idle_file) as f:
            invocation.return_value(GLib.Variant("(%s)" % kind, (int(f.read().strip()),)))

    conn.register_object(path, Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0], on_call,
                         None, None)
    own_name(conn, name)
    run_until_term(lambda: print("ready", flush=True))


if __name__ == "__main__":
    main(sys.argv)
