"""What the tests' own D-Bus services share: owning a name and running
until SIGTERM."""

import signal
import sys

from gi.repository import Gio, GLib


def own_name(conn, name):
    """Owns `name` on the bus, or ends the program saying why."""
    reply = conn.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "RequestName",
                           GLib.Variant("(su)", (name, 4)), GLib.VariantType.new("(u)"),
                           Gio.DBusCallFlags.NONE, 5000, None)
    if reply.unpack()[0] != 1:
        sys.exit("could not own " + name)


def run_until_term(ready):
    """Calls `ready`, then serves until SIGTERM."""
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    ready()
    loop.run()


def ready_in(log_path):
    """A `ready` for run_until_term that appends "ready" to LOG."""
    def ready():
        with open(log_path, "a") as f:
            f.write("ready\n")
    return ready
