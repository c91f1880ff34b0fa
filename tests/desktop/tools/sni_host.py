#!/usr/bin/python3 -B
"""A StatusNotifierItem watcher and host for tests, on the session bus given
by DBUS_SESSION_BUS_ADDRESS, and the calls a host makes to an item.

  sni_host.py serve --host gnome|kde|none LOG
      Owns org.kde.StatusNotifierWatcher and, unless --host none, registers
      a host, so that items come to it. Each item that registers is looked at
      the way one desktop's tray does, and what it did is appended to LOG:
        gnome: "shown SERVICE" when the item has a menu, else "hidden SERVICE"
               (GNOME's AppIndicator extension never shows an item without one)
        kde:   "shown SERVICE" when the item has a menu, else it calls the
               item's ContextMenu and logs "context-menu SERVICE"
      and "gone SERVICE" when the item's owner leaves the bus. Runs until
      SIGTERM.
  sni_host.py layout
      Prints the menu of the first registered item, one line per entry:
      indentation by depth, then label|type|toggle-type|toggle-state.
  sni_host.py click PATH
      Clicks one menu entry, PATH being labels joined by "/"
      ("Anzeige/Datum"), as a host does: AboutToShow on each menu on the
      way, then the "clicked" event.
  sni_host.py activate COUNT GAP_MS
      Sends Activate(300, 800) COUNT times, GAP_MS apart.
  sni_host.py contextmenu
      Sends ContextMenu(300, 800), as KDE's tray does for an item without
      a menu.
  sni_host.py item
      Prints what a host draws of the first registered item: "title=...",
      "tooltip=..." (the tip's title) and one line per icon picture,
      "icon WxH BYTES bytes OPAQUE opaque".
"""

import sys
import time

from gi.repository import Gio, GLib

from bus_service import own_name, run_until_term

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPS = "org.freedesktop.DBus.Properties"

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""


def bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(conn, service, path, interface, method, args=None, reply=None):
    return conn.call_sync(service, path, interface, method, args,
                          GLib.VariantType.new(reply) if reply else None,
                          Gio.DBusCallFlags.NONE, 5000, None)


def get_property(conn, service, path, interface, name):
    return call(conn, service, path, PROPS, "Get",
                GLib.Variant("(ss)", (interface, name)), "(v)").unpack()[0]


def split_item(entry):
    """A registered entry is "SERVICE/PATH" or a bare service name."""
    if "/" in entry:
        service, path = entry.split("/", 1)
        return service, "/" + path
    return entry, "/StatusNotifierItem"


def serve(host, log_path):
    conn = bus()
    items = []

    def log(line):
        with open(log_path, "a") as f:
            f.write(line + "\n")

    # Asked without blocking: the item may be asking the watcher something
    # at the same time, and a blocking call here would stall both.
    def look_at(entry):
        service, path = split_item(entry)

        def got_menu(_conn, result):
            try:
                menu = conn.call_finish(result).unpack()[0]
            except GLib.Error as e:
                log("error %s %s" % (service, e.message))
                return
            if menu and menu != "/NO_DBUSMENU":
                log("shown %s" % service)
            elif host == "kde":
                conn.call(service, path, ITEM, "ContextMenu", GLib.Variant("(ii)", (300, 800)),
                          None, Gio.DBusCallFlags.NONE, 5000, None, None)
                log("context-menu %s" % service)
            else:
                log("hidden %s" % service)

        conn.call(service, path, PROPS, "Get", GLib.Variant("(ss)", (ITEM, "Menu")),
                  GLib.VariantType.new("(v)"), Gio.DBusCallFlags.NONE, 5000, None, got_menu)
        return False

    def on_call(_conn, sender, _path, _iface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            entry = params.unpack()[0]
            if entry.startswith("/"):
                entry = sender + entry
            elif "/" not in entry:
                entry = entry + "/StatusNotifierItem"
            if entry not in items:
                items.append(entry)
            invocation.return_value(None)
            conn.emit_signal(None, WATCHER_PATH, WATCHER, "StatusNotifierItemRegistered",
                             GLib.Variant("(s)", (entry,)))
            # Looked at once the item's registration call has its answer.
            GLib.idle_add(look_at, entry)
        else:
            invocation.return_value(None)

    def on_get(_conn, _sender, _path, _iface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", items)
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", host != "none")
        return GLib.Variant("i", 0)

    def on_owner_changed(_conn, _sender, _path, _iface, _signal, params):
        name, _old, new = params.unpack()
        if new:
            return
        for entry in list(items):
            if split_item(entry)[0] == name:
                items.remove(entry)
                log("gone %s" % name)

    info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)
    conn.register_object(WATCHER_PATH, info.interfaces[0], on_call, on_get, None)
    conn.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                          "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE,
                          on_owner_changed)
    own_name(conn, WATCHER)
    run_until_term(lambda: log("ready"))


def first_item(conn):
    entries = get_property(conn, WATCHER, WATCHER_PATH, WATCHER, "RegisteredStatusNotifierItems")
    if not entries:
        sys.exit("no item is registered")
    return split_item(entries[0])


def menu_of(conn):
    service, path = first_item(conn)
    return service, get_property(conn, service, path, ITEM, "Menu")


def get_layout(conn, service, menu_path, parent=0):
    reply = call(conn, service, menu_path, MENU, "GetLayout",
                 GLib.Variant("(iias)", (parent, -1, [])), "(u(ia{sv}av))")
    return reply.unpack()[1]


def entries(node):
    """(id, properties, children) of each child of a layout node."""
    return [(c[0], c[1], c[2]) for c in node[2]]


def layout():
    conn = bus()
    service, menu_path = menu_of(conn)

    def show(node, depth):
        for item_id, props, children in entries(node):
            print("%s%s|%s|%s|%s" % ("  " * depth, props.get("label", ""),
                                     props.get("type", "standard"),
                                     props.get("toggle-type", ""),
                                     props.get("toggle-state", "")))
            show((item_id, props, children), depth + 1)

    show(get_layout(conn, service, menu_path), 0)


def click(path):
    conn = bus()
    service, menu_path = menu_of(conn)
    node = get_layout(conn, service, menu_path)
    parent_id = 0
    labels = path.split("/")
    for i, label in enumerate(labels):
        call(conn, service, menu_path, MENU, "AboutToShow", GLib.Variant("(i)", (parent_id,)))
        match = [e for e in entries(node) if e[1].get("label") == label]
        if not match:
            sys.exit("no entry %r in %r" % (label, [e[1].get("label") for e in entries(node)]))
        item_id, props, children = match[0]
        if i + 1 < len(labels):
            parent_id = item_id
            node = (item_id, props, children)
    event = GLib.Variant("(isvu)", (item_id, "clicked", GLib.Variant("i", 0), int(time.time())))
    call(conn, service, menu_path, MENU, "Event", event)


def activate(count, gap_ms):
    conn = bus()
    service, path = first_item(conn)
    for i in range(count):
        if i:
            time.sleep(gap_ms / 1000.0)
        call(conn, service, path, ITEM, "Activate", GLib.Variant("(ii)", (300, 800)))


def context_menu():
    conn = bus()
    service, path = first_item(conn)
    call(conn, service, path, ITEM, "ContextMenu", GLib.Variant("(ii)", (300, 800)))


def item():
    conn = bus()
    service, path = first_item(conn)
    props = call(conn, service, path, PROPS, "GetAll", GLib.Variant("(s)", (ITEM,)),
                 "(a{sv})").unpack()[0]
    print("title=%s" % props.get("Title", ""))
    tip = props.get("ToolTip")
    print("tooltip=%s" % (tip[2] if tip else ""))
    for width, height, argb in props.get("IconPixmap", []):
        argb = bytes(argb)
        # ARGB32 in network byte order: alpha is the first byte of a pixel.
        opaque = sum(1 for i in range(0, len(argb), 4) if argb[i] != 0)
        print("icon %dx%d %d bytes %d opaque" % (width, height, len(argb), opaque))


def main(argv):
    if len(argv) == 5 and argv[1] == "serve" and argv[2] == "--host":
        serve(argv[3], argv[4])
    elif argv[1:] == ["layout"]:
        layout()
    elif len(argv) == 3 and argv[1] == "click":
        click(argv[2])
    elif argv[1:] == ["contextmenu"]:
        context_menu()
    elif argv[1:] == ["item"]:
        item()
    elif len(argv) == 4 and argv[1] == "activate":
        activate(int(argv[2]), int(argv[3]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
