#!/usr/bin/python3
"""A stand-in for the desktop's tray on the session bus, and a host's view of its items.

  status_notifier_watcher.py serve [--host-after SECONDS]
                                            owns org.kde.StatusNotifierWatcher with a host
                                            registered; prints "watching" once it is, and
                                            "registered NAME PATH" for each item. With
                                            --host-after the host registers SECONDS after
                                            the name is owned, as a panel that starts late
                                            does: until then IsStatusNotifierHostRegistered
                                            is false, each read of it printed as "asked
                                            false"; then "host registered" is printed and
                                            StatusNotifierHostRegistered sent
  status_notifier_watcher.py items          the items registered, one "NAME PATH" a line
  status_notifier_watcher.py items-of PID   the bus names under which process PID offers
                                            an item, registered or not, one a line: each of
                                            its names of the form org.kde.StatusNotifierItem-*
                                            (older Qt) and each that serves the item's
                                            interface at /StatusNotifierItem
  status_notifier_watcher.py labels         the labels of the first item's menu, one a line,
                                            as a host shows them ("-" for a separator)
  status_notifier_watcher.py click LABEL    sends the menu item LABEL the event "clicked"
  status_notifier_watcher.py activate       a left click on the icon (Activate)
  status_notifier_watcher.py show-menu      shows the first item's menu as a GTK host would,
                                            open below a panel button, until killed; a
                                            click on a title sends it "clicked"

A client command exits 1 when there is no item, no menu or no such label.
"""
import sys
import time

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"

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


def serve(host_after=None):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    items = []  # "NAME/PATH" as watchers list them
    host = {"registered": host_after is None}
    info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]

    def on_call(connection, sender, path, interface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            service = params.unpack()[0]
            # An item names its bus name (its path then the usual one) or its path alone.
            name, item_path = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
            entry = name + item_path
            if entry not in items:
                items.append(entry)
            print("registered", name, item_path, flush=True)
            connection.emit_signal(None, WATCHER_PATH, WATCHER, "StatusNotifierItemRegistered",
                                   GLib.Variant("(s)", (entry,)))
        invocation.return_value(None)

    def on_get(connection, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", items)
        if name == "IsStatusNotifierHostRegistered":
            if not host["registered"]:
                print("asked false", flush=True)
            return GLib.Variant("b", host["registered"])
        return GLib.Variant("i", 0)

    def on_vanished(connection, name):
        # An item whose bus name went is no longer there.
        for entry in [e for e in items if e.startswith(name + "/")]:
            items.remove(entry)
            print("unregistered", entry, flush=True)

    bus.register_object(WATCHER_PATH, info, on_call, on_get, None)
    bus.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                         "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE,
                         lambda c, s, p, i, sig, params: params.unpack()[2] == "" and
                         on_vanished(c, params.unpack()[0]))
    loop = GLib.MainLoop()

    def register_host():
        host["registered"] = True
        print("host registered", flush=True)
        bus.emit_signal(None, WATCHER_PATH, WATCHER, "StatusNotifierHostRegistered", None)
        return False

    def acquired(connection, name):
        print("watching", flush=True)
        if host_after is not None:
            GLib.timeout_add(int(host_after * 1000), register_host)

    Gio.bus_own_name_on_connection(bus, WATCHER, Gio.BusNameOwnerFlags.NONE, acquired,
                                   lambda c, n: loop.quit())
    loop.run()


def call(bus, name, path, interface, method, args, reply_type=None):
    return bus.call_sync(name, path, interface, method, args,
                         GLib.VariantType(reply_type) if reply_type else None,
                         Gio.DBusCallFlags.NONE, 5000, None)


def items(bus):
    reply = call(bus, WATCHER, WATCHER_PATH, "org.freedesktop.DBus.Properties", "Get",
                 GLib.Variant("(ss)", (WATCHER, "RegisteredStatusNotifierItems")), "(v)")
    found = []
    for entry in reply.unpack()[0]:
        at = entry.index("/")
        found.append((entry[:at], entry[at:]))
    return found


def bus_call(bus, method, args, reply_type):
    return call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                method, args, reply_type).unpack()[0]


def serves_item(bus, name):
    try:
        xml = call(bus, name, "/StatusNotifierItem", "org.freedesktop.DBus.Introspectable",
                   "Introspect", None, "(s)").unpack()[0]
    except GLib.Error:
        return False
    return any(i.name == ITEM for i in Gio.DBusNodeInfo.new_for_xml(xml).interfaces)


def items_of(bus, pid):
    found = []
    for name in sorted(bus_call(bus, "ListNames", None, "(as)")):
        try:
            owner = bus_call(bus, "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), "(u)")
        except GLib.Error:
            continue  # gone meanwhile
        if owner == pid and (name.startswith(ITEM + "-") or serves_item(bus, name)):
            found.append(name)
    return found


def menu(bus):
    """The first item's bus name and menu path, and its menu's top-level entries as
    (id, properties), read as a host reads them when it opens the menu."""
    found = items(bus)
    if not found:
        sys.exit("no item is registered")
    name, path = found[0]
    reply = call(bus, name, path, "org.freedesktop.DBus.Properties", "Get",
                 GLib.Variant("(ss)", (ITEM, "Menu")), "(v)")
    menu_path = reply.unpack()[0]
    # As hosts do before they show a menu: the program may make its items only now.
    call(bus, name, menu_path, MENU, "AboutToShow", GLib.Variant("(i)", (0,)), "(b)")
    layout = call(bus, name, menu_path, MENU, "GetLayout",
                  GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))").unpack()[1]
    children = [(child[0], child[1]) for child in layout[2]]
    return name, menu_path, children


def shown_label(properties):
    """The label as a host shows it: "__" is one underscore, any other underscore marks the
    access key and is not shown."""
    if properties.get("type") == "separator":
        return "-"
    label = properties.get("label", "")
    out, i = [], 0
    while i < len(label):
        if label[i] == "_":
            if label[i + 1:i + 2] == "_":
                out.append("_")
                i += 1
        else:
            out.append(label[i])
        i += 1
    return "".join(out)


def show_menu(bus):
    import gi
    gi.require_version("Gtk", "3.0")
    from gi.repository import Gtk

    name, menu_path, children = menu(bus)
    panel = Gtk.Window(title="Tray menu")
    panel.move(600, 0)
    button = Gtk.Button(label="Snipcard")
    panel.add(button)
    shown = Gtk.Menu()
    for item_id, properties in children:
        if not properties.get("visible", True):
            continue
        if properties.get("type") == "separator":
            shown.append(Gtk.SeparatorMenuItem())
            continue
        entry = Gtk.MenuItem.new_with_mnemonic(properties.get("label", ""))
        entry.connect("activate", lambda _, i=item_id: call(
            bus, name, menu_path, MENU, "Event",
            GLib.Variant("(isvu)", (i, "clicked", GLib.Variant("i", 0), 0))))
        shown.append(entry)
    shown.show_all()
    panel.connect("map-event", lambda *_: GLib.timeout_add(
        200, lambda: shown.popup_at_widget(button, 8, 2, None) and False))
    panel.show_all()
    Gtk.main()


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else "serve"
    if command == "serve":
        if sys.argv[2:3] == ["--host-after"] and len(sys.argv) == 4:
            serve(float(sys.argv[3]))
        elif len(sys.argv) == 2:
            serve()
        else:
            sys.exit(__doc__)
        return
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    if command == "items":
        for name, path in items(bus):
            print(name, path)
    elif command == "items-of":
        for name in items_of(bus, int(sys.argv[2])):
            print(name)
    elif command == "labels":
        for _, properties in menu(bus)[2]:
            if properties.get("visible", True):
                print(shown_label(properties))
    elif command == "click":
        name, menu_path, children = menu(bus)
        for item_id, properties in children:
            if shown_label(properties) == sys.argv[2]:
                call(bus, name, menu_path, MENU, "Event",
                     GLib.Variant("(isvu)", (item_id, "clicked", GLib.Variant("i", 0),
                                             int(time.time()) & 0xFFFFFFFF)))
                return
        sys.exit("no menu item " + sys.argv[2])
    elif command == "activate":
        found = items(bus)
        if not found:
            sys.exit("no item is registered")
        call(bus, found[0][0], found[0][1], ITEM, "Activate", GLib.Variant("(ii)", (0, 0)))
    elif command == "show-menu":
        show_menu(bus)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
