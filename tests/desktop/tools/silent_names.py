#!/usr/bin/python3 -B
"""Owns names on the session bus given by DBUS_SESSION_BUS_ADDRESS and never
answers a call made to them, like a service that has hung after taking its
name. Runs until SIGTERM.

  silent_names.py LOG NAME...
      Appends "ready" to LOG once every NAME is owned.
"""

import sys

from gi.repository import Gio, GLib

from bus_service import own_name, ready_in, run_until_term


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    log_path, names = argv[1], argv[2:]
    conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    # Calls to this connection are dropped before anything can answer them
    # (GDBus itself answers calls to unknown objects); the bus's own answers
    # and signals still come through.
    def drop_calls(_conn, message, incoming):
        if incoming and message.get_message_type() == Gio.DBusMessageType.METHOD_CALL:
            return None
        return message

    conn.add_filter(drop_calls)
    for name in names:
        own_name(conn, name)
    run_until_term(ready_in(log_path))


if __name__ == "__main__":
    main(sys.argv)
