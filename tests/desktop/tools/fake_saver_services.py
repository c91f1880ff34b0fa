#!/usr/bin/python3 -B
"""Desktop services that hold the screen saver off, as fakes on the session
bus given by DBUS_SESSION_BUS_ADDRESS. Each call is appended to LOG.

  fake_saver_services.py [--delay-ms N] LOG SERVICE...

SERVICE is one of
  screensaver  org.freedesktop.ScreenSaver: Inhibit -> cookie, UnInhibit
               logs "screensaver inhibit COOKIE", "screensaver uninhibit COOKIE"
  portal       org.freedesktop.portal.Desktop, interface
               org.freedesktop.portal.Inhibit: Inhibit -> request object,
               released by Close on that object
               logs "portal inhibit FLAGS HANDLE", "portal close HANDLE"
  gnome        org.gnome.SessionManager: Inhibit -> cookie, Uninhibit
               logs "gnome inhibit FLAGS COOKIE", "gnome uninhibit COOKIE"
With --delay-ms every Inhibit is answered that much later. Runs until SIGTERM.
"""

import itertools
import sys

from gi.repository import Gio, GLib

from bus_service import own_name, run_until_term

XML = {
    "screensaver": ("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", """
<node><interface name="org.freedesktop.ScreenSaver">
  <method name="Inhibit"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="u" direction="out"/></method>
  <method name="UnInhibit"><arg type="u" direction="in"/></method>
</interface></node>"""),
    "portal": ("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", """
<node><interface name="org.freedesktop.portal.Inhibit">
  <method name="Inhibit"><arg type="s" direction="in"/><arg type="u" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
</interface></node>"""),
    "gnome": ("org.gnome.SessionManager", "/org/gnome/SessionManager", """
<node><interface name="org.gnome.SessionManager">
  <method name="Inhibit"><arg type="s" direction="in"/><arg type="u" direction="in"/>
    <arg type="s" direction="in"/><arg type="u" direction="in"/>
    <arg type="u" direction="out"/></method>
  <method name="Uninhibit"><arg type="u" direction="in"/></method>
</interface></node>"""),
}

REQUEST_XML = """
<node><interface name="org.freedesktop.portal.Request">
  <method name="Close"/>
</interface></node>"""


def main(argv):
    delay = 0
    if len(argv) > 2 and argv[1] == "--delay-ms":
        delay = int(argv[2])
        argv = argv[:1] + argv[3:]
    if len(argv) < 3 or any(s not in XML for s in argv[2:]):
        sys.exit(__doc__)
    log_path, services = argv[1], argv[2:]
    conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    numbers = itertools.count(7)
    request_info = Gio.DBusNodeInfo.new_for_xml(REQUEST_XML).interfaces[0]

    def log(line):
        with open(log_path, "a") as f:
            f.write(line + "\n")

    def answer(invocation, value, line):
        def send():
            log(line)
            invocation.return_value(value)
            return False
        if delay:
            GLib.timeout_add(delay, send)
        else:
            send()

    def handler(kind):
        def on_call(_conn, sender, _path, _iface, method, params, invocation):
            args = params.unpack()
            if kind == "screensaver" and method == "Inhibit":
                cookie = next(numbers)
                answer(invocation, GLib.Variant("(u)", (cookie,)),
                       "screensaver inhibit %d" % cookie)
            elif kind == "screensaver":
                log("screensaver uninhibit %d" % args[0])
                invocation.return_value(None)
            elif kind == "portal":
                token = next(numbers)
                handle = "/org/freedesktop/portal/desktop/request/%s/t%d" % (
                    sender[1:].replace(".", "_"), token)
                registration = []

                def on_close(_c, _s, path, _i, _m, _p, inv):
                    log("portal close %s" % path)
                    inv.return_value(None)
                    conn.unregister_object(registration[0])

                registration.append(conn.register_object(handle, request_info, on_close,
                                                         None, None))
                answer(invocation, GLib.Variant("(o)", (handle,)),
                       "portal inhibit %d %s" % (args[1], handle))
            elif method == "Inhibit":
                cookie = next(numbers)
                answer(invocation, GLib.Variant("(u)", (cookie,)),
                       "gnome inhibit %d %d" % (args[3], cookie))
            else:
                log("gnome uninhibit %d" % args[0])
                invocation.return_value(None)
        return on_call

    for kind in services:
        name, path, xml = XML[kind]
        info = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
        conn.register_object(path, info, handler(kind), None, None)
        own_name(conn, name)
    run_until_term(lambda: log("ready"))


if __name__ == "__main__":
    main(sys.argv)
