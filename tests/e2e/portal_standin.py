#!/usr/bin/python3
"""A stand-in for the desktop portal's global shortcuts on a private session bus: owns
org.freedesktop.portal.Desktop and serves org.freedesktop.portal.GlobalShortcuts as a desktop
that binds what it is asked to would, and org.freedesktop.host.portal.Registry.

    portal_standin.py LOG

Writes a line to LOG for each call, in order: "register APP_ID", "get INTERFACE PROPERTY",
"create-session", and "bound ID TRIGGER" for every shortcut bound. Each line on standard input
is an order: "activate" emits Activated for the last shortcut bound, "quit" ends it.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
REGISTRY = "org.freedesktop.host.portal.Registry"


class Request(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)

    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, response, results):
        pass


class Session(dbus.service.Object):
    @dbus.service.method("org.freedesktop.portal.Session")
    def Close(self):
        self.remove_from_connection()


class Portal(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, PATH)
        self.bus = bus
        self.log = log
        self.bound = None

    def _log(self, line):
        with open(self.log, "a") as log:
            log.write(line + "\n")

    @dbus.service.method(REGISTRY, in_signature="sa{sv}", out_signature="")
    def Register(self, app_id, options):
        self._log("register %s" % app_id)

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        self._log("get %s %s" % (interface, name))
        if interface == SHORTCUTS and name == "version":
            return dbus.UInt32(1)
        raise dbus.exceptions.DBusException("no such property",
                                            name="org.freedesktop.DBus.Error.UnknownProperty")

    def _request(self, sender, token, results):
        path = "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)
        request = Request(self.bus, path)
        # The answer comes after the call has returned, as the real portal's does.
        GLib.idle_add(lambda: request.Response(dbus.UInt32(0), results) and False)
        return dbus.ObjectPath(path)

    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o",
                         sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        self._log("create-session")
        session = "%s/session/%s/%s" % (PATH, sender[1:].replace(".", "_"),
                                        options["session_handle_token"])
        Session(self.bus, session)
        return self._request(sender, options["handle_token"],
                             {"session_handle": dbus.String(session)})

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o",
                         sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent, options, sender=None):
        for shortcut_id, properties in shortcuts:
            self._log("bound %s %s" % (shortcut_id, properties.get("preferred_trigger", "")))
            self.bound = (session, shortcut_id)
        return self._request(sender, options["handle_token"], {"shortcuts": dbus.Array(
            [], signature="(sa{sv})")})

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session, shortcut_id, timestamp, options):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)  # noqa: F841
    portal = Portal(bus, sys.argv[1])
    loop = GLib.MainLoop()

    def on_line(channel, condition):
        line = channel.readline()
        if not line or line.strip() == "quit":
            loop.quit()
            return False
        if line.strip() == "activate" and portal.bound:
            portal.Activated(portal.bound[0], portal.bound[1], dbus.UInt64(0),
                             dbus.Dictionary({}, signature="sv"))
        return True

    channel = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(channel, GLib.IO_IN | GLib.IO_HUP, on_line)
    print("ready", flush=True)
    loop.run()


if __name__ == "__main__":
    main()
