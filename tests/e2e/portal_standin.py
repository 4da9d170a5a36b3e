#!/usr/bin/python3
"""A stand-in for the desktop portal's global shortcuts and remote desktop on a private session
bus: owns org.freedesktop.portal.Desktop and serves org.freedesktop.portal.GlobalShortcuts as a
desktop that binds what it is asked to would, org.freedesktop.portal.RemoteDesktop as one whose
user allows a keyboard, and org.freedesktop.host.portal.Registry.

    portal_standin.py LOG [--no-remote-desktop]

Writes a line to LOG for each call, in order: "register APP_ID", "get INTERFACE PROPERTY",
"create-session", and "bound ID TRIGGER" for every shortcut bound; for the remote desktop
"remote-create-session", "select-devices types T persist P token TOKEN" (TOKEN "-" for none),
"start" (with "asked the user" when no token it gave was handed back) and "keycode CODE STATE"
for each key; "error WHAT" for a call out of order. Start gives the tokens restore-1,
restore-2, ... Keys of the evdev codes 42 and 110 are pressed on the X display with xdotool.
Each line on standard input is an order: "activate" emits Activated for the last shortcut
bound, "quit" ends it.
"""
import subprocess
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
REGISTRY = "org.freedesktop.host.portal.Registry"
REMOTE = "org.freedesktop.portal.RemoteDesktop"
# evdev key codes and the X keys they are on a PC keyboard.
X_KEYS = {42: "Shift_L", 110: "Insert"}


class Request(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)

    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, response, results):
        pass


class Session(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.path = path
        self.selected = False
        self.started = False
        self.closed = False
        self.restored = False

    @dbus.service.method("org.freedesktop.portal.Session")
    def Close(self):
        self.closed = True
        self.remove_from_connection()


class RemoteDesktop(dbus.service.Object):
    """The remote desktop's calls, in a class of their own: CreateSession is also
    GlobalShortcuts', and dbus-python finds each interface's method along the classes."""

    def _session(self, sender, token):
        path = "%s/session/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)
        session = Session(self.bus, path)
        self.sessions[path] = session
        return session

    @dbus.service.method(REMOTE, in_signature="a{sv}", out_signature="o",
                         sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        self._log("remote-create-session")
        session = self._session(sender, options["session_handle_token"])
        return self._request(sender, options["handle_token"],
                             {"session_handle": dbus.String(session.path)})

    @dbus.service.method(REMOTE, in_signature="oa{sv}", out_signature="o",
                         sender_keyword="sender")
    def SelectDevices(self, session, options, sender=None):
        self._log("select-devices types %d persist %d token %s" % (
            options.get("types", 0), options.get("persist_mode", 0),
            options.get("restore_token", "-")))
        given = self.sessions.get(str(session))
        if given is None or given.closed:
            self._log("error select-devices on no session")
        else:
            given.selected = True
            given.restored = options.get("restore_token") in self.tokens
        return self._request(sender, options["handle_token"], {})

    @dbus.service.method(REMOTE, in_signature="osa{sv}", out_signature="o",
                         sender_keyword="sender")
    def Start(self, session, parent, options, sender=None):
        given = self.sessions.get(str(session))
        if given is None or not given.selected:
            self._log("error start before select-devices")
            return self._request(sender, options["handle_token"], {})
        self._log("start" if given.restored else "start asked the user")
        given.started = True
        self.tokens.append("restore-%d" % (len(self.tokens) + 1))
        return self._request(sender, options["handle_token"], {
            "devices": dbus.UInt32(1), "persist_mode": dbus.UInt32(2),
            "restore_token": dbus.String(self.tokens[-1])})

    @dbus.service.method(REMOTE, in_signature="oa{sv}iu", out_signature="")
    def NotifyKeyboardKeycode(self, session, options, keycode, state):
        self._log("keycode %d %d" % (keycode, state))
        given = self.sessions.get(str(session))
        if given is None or not given.started or given.closed:
            self._log("error keycode outside a started session")
            return
        if keycode in X_KEYS:
            subprocess.run(["xdotool", "keydown" if state else "keyup", X_KEYS[keycode]],
                           check=False)


class Portal(RemoteDesktop):
    def __init__(self, bus, log):
        super().__init__(bus, PATH)
        self.bus = bus
        self.log = log
        self.bound = None
        self.sessions = {}
        self.tokens = []
        self.remote = "--no-remote-desktop" not in sys.argv[2:]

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
        if interface == REMOTE and name == "AvailableDeviceTypes" and self.remote:
            return dbus.UInt32(7)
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
