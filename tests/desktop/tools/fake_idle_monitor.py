#!/usr/bin/python3 -B
"""A desktop session's idle time on the session bus given by
DBUS_SESSION_BUS_ADDRESS, read on every call from a file (a number of ms):

  fake_idle_monitor.py mutter|mutter-early|screensaver IDLE_FILE

mutter       org.gnome.Mutter.IdleMonitor GetIdletime on
             /org/gnome/Mutter/IdleMonitor/Core, with its watches as mutter
             keeps them: AddIdleWatch (fires WatchFired whenever the idle
             time reaches its interval, at once if it already has),
             AddUserActiveWatch (fires once, at the next input: the idle time
             going down), RemoveWatch; the file is read every 50 ms for them
mutter-early the same, but a watch added while its interval has passed
             already fires before the reply that names it is sent
screensaver  org.freedesktop.ScreenSaver GetSessionIdleTime
Prints "ready" once it owns its name; runs until SIGTERM.
"""

import sys

from gi.repository import Gio, GLib

from bus_service import own_name, run_until_term

SERVICES = {
    "mutter": ("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
               "org.gnome.Mutter.IdleMonitor", "GetIdletime", "t"),
    "mutter-early": ("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                     "org.gnome.Mutter.IdleMonitor", "GetIdletime", "t"),
    "screensaver": ("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                    "org.freedesktop.ScreenSaver", "GetSessionIdleTime", "u"),
}


MUTTER_WATCHES = (
    '<method name="AddIdleWatch"><arg type="t" direction="in"/><arg type="u" direction="out"/>'
    '</method><method name="AddUserActiveWatch"><arg type="u" direction="out"/></method>'
    '<method name="RemoveWatch"><arg type="u" direction="in"/></method>'
    '<signal name="WatchFired"><arg type="u"/></signal>')


def main(argv):
    if len(argv) != 3 or argv[1] not in SERVICES:
        sys.exit(__doc__)
    name, path, interface, method, kind = SERVICES[argv[1]]
    idle_file = argv[2]
    watches = MUTTER_WATCHES if argv[1].startswith("mutter") else ""
    fire_first = argv[1] == "mutter-early"
    xml = ('<node><interface name="%s"><method name="%s"><arg type="%s" direction="out"/>'
           '</method>%s</interface></node>' % (interface, method, kind, watches))
    conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def idle_ms():
        # A file caught while its writer rewrites it reads as the last value:
        # an exception here would end the 50 ms look for good.
        try:
            with open(idle_file) as f:
                return int(f.read().strip())
        except (OSError, ValueError):
            return state["last"]

    idle_watches = {}  # id: interval
    active_watches = set()
    state = {"next": 1, "last": 0}
    state["last"] = idle_ms()

    def fire(watch):
        conn.emit_signal(None, path, interface, "WatchFired", GLib.Variant("(u)", (watch,)))

    def look():
        now, last = idle_ms(), state["last"]
        state["last"] = now
        for watch, interval in list(idle_watches.items()):
            if last < interval <= now:
                fire(watch)
        if now < last:
            for watch in list(active_watches):
                active_watches.discard(watch)
                fire(watch)
        return True

    def on_call(_c, _s, _p, _i, called, params, invocation):
        if called == method:
            invocation.return_value(GLib.Variant("(%s)" % kind, (idle_ms(),)))
            return
        if called == "RemoveWatch":
            idle_watches.pop(params[0], None)
            active_watches.discard(params[0])
            invocation.return_value(None)
            return
        watch = state["next"]
        state["next"] += 1
        if not fire_first:
            invocation.return_value(GLib.Variant("(u)", (watch,)))
        if called == "AddIdleWatch":
            idle_watches[watch] = params[0]
            if idle_ms() >= params[0]:
                fire(watch)
        else:
            active_watches.add(watch)
        if fire_first:
            invocation.return_value(GLib.Variant("(u)", (watch,)))

    conn.register_object(path, Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0], on_call,
                         None, None)
    own_name(conn, name)
    GLib.timeout_add(50, look)
    run_until_term(lambda: print("ready", flush=True))


if __name__ == "__main__":
    main(sys.argv)
