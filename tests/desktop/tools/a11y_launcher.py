#!/usr/bin/python3 -B
"""An accessibility bus launcher (org.a11y.Bus) on the session bus given by
DBUS_SESSION_BUS_ADDRESS that says a screen reader runs and hands out
ADDRESS as the accessibility bus. Appends "ready" to LOG once its name is
owned; runs until SIGTERM.

  a11y_launcher.py LOG ADDRESS
"""

import sys

from gi.repository import Gio, GLib

from bus_service import own_name, ready_in, run_until_term

XML = """
<node>
  <interface name="org.a11y.Bus">
    <method name="GetAddress"><arg type="s" direction="out"/></method>
  </interface>
  <interface name="org.a11y.Status">
    <property name="IsEnabled" type="b" access="readwrite"/>
    <property name="ScreenReaderEnabled" type="b" access="readwrite"/>
  </interface>
</node>"""


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    log_path, address = argv[1], argv[2]
    conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    node = Gio.DBusNodeInfo.new_for_xml(XML)

    def on_call(_conn, _sender, _path, _iface, _method, _params, invocation):
        invocation.return_value(GLib.Variant("(s)", (address,)))

    def on_get(_conn, _sender, _path, _iface, _name):
        return GLib.Variant("b", True)

    conn.register_object("/org/a11y/bus", node.interfaces[0], on_call, None, None)
    conn.register_object("/org/a11y/bus", node.interfaces[1], None, on_get, None)
    own_name(conn, "org.a11y.Bus")
    run_until_term(ready_in(log_path))


if __name__ == "__main__":
    main(sys.argv)
