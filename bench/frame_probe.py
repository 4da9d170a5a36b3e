#!/usr/bin/python3
"""Times what a user sees of a program on an X display: from an action to the next frame the
program paints, seen as the X server's damage reports, with keys sent through XTest.

  frame_probe.py start CLASS CMD [ARG...]
        starts CMD, waits for the first frame painted in a window of class CLASS, prints the
        milliseconds from the start and the process id; CMD goes on running. A CMD that
        ends first counts as painted at its end
  frame_probe.py keys CLASS KEY...
        sends each KEY (xdotool's names joined by "+", as "ctrl+s") to the focused window,
        waiting for the program to settle after each
  frame_probe.py key CLASS KEY
        sends KEY and prints the milliseconds from its press to the frame that ends the
        program's answer: the last before it settles
  frame_probe.py release CLASS KEY
        presses KEY, waits for the program to settle, and prints the milliseconds from its
        release to the frame that ends the answer (a button pressed with the space bar acts
        on release)
  frame_probe.py popup CLASS KEY
        sends KEY and prints the milliseconds from its press to the first frame of a window
        that shows after it (the search's list of matches)

  frame_probe.py floor FILE FOLDER
        writes FILE's bytes as a new file in FOLDER, syncs it, renames it over an older one
        and syncs the folder: the least a command's write of that file costs; prints milliseconds
  frame_probe.py scan FILE TEXT
        finds every place of TEXT in FILE's entry text file, both case-folded (ASCII): the
        least a search of the titles and bodies costs; prints milliseconds

Settled means no frame for 150 ms. Exits 1 when no frame comes within the time limit.
"""
import os
import subprocess
import sys
import time

from Xlib import X, XK, Xatom, display
from Xlib.protocol import event
from Xlib.ext import damage, xtest

LIMIT = 300.0  # seconds
SETTLE = 0.15


def now():
    return time.monotonic()


class Screen:
    def __init__(self):
        self.d = display.Display()
        self.root = self.d.screen().root
        self.damage_event = self.d.extension_event.DamageNotify
        self.d.set_error_handler(lambda *_: None)
        self.d.damage_query_version()
        # Pings are answered to the root window for its structure's watchers.
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask | X.StructureNotifyMask)
        self.watched = {}
        self.pings = 0
        self.d.sync()

    def windows_of(self, wm_class):
        found = []

        def walk(window):
            try:
                got = window.get_wm_class()
                attrs = window.get_attributes()
                if got and wm_class in got and attrs.map_state == X.IsViewable:
                    found.append(window)
                for child in window.query_tree().children:
                    walk(child)
            except Exception:
                pass

        walk(self.root)
        return found

    def watch(self, window):
        if window.id not in self.watched:
            window.damage_create(damage.DamageReportRawRectangles)
            self.watched[window.id] = window

    def painted(self, event):
        """Whether event tells of a frame: a text cursor blinking paints a line alone."""
        return event is not None and event.type == self.damage_event and event.area.width > 2

    def events(self, until):
        """The events that come before monotonic time until, and None whenever there is
        none waiting."""
        while now() < until:
            while self.d.pending_events():
                yield self.d.next_event()
            yield None
            time.sleep(0.0005)

    def keycodes(self, key):
        codes = []
        for name in key.split("+"):
            name = {"ctrl": "Control_L", "alt": "Alt_L", "shift": "Shift_L", "space": "space",
                    "Return": "Return", "Tab": "Tab", "Escape": "Escape"}.get(name, name)
            code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
            if not code:
                sys.exit("no key " + name)
            codes.append(code)
        return codes

    def press(self, codes):
        for code in codes:
            xtest.fake_input(self.d, X.KeyPress, code)
        self.d.sync()

    def release(self, codes):
        for code in reversed(codes):
            xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.sync()

    def settle(self):
        quiet_since = now()
        for event in self.events(now() + LIMIT):
            if self.painted(event):
                quiet_since = now()
            if now() - quiet_since > SETTLE:
                return

    def next_frame(self, since, new_window=False):
        """The milliseconds from since to the first frame of a window mapped since then."""
        for event in self.events(since + LIMIT):
            if event is not None and event.type == X.MapNotify:
                self.watch(event.window)
                self.d.sync()
            elif self.painted(event) and event.drawable.id not in self.old:
                return (now() - since) * 1000
        sys.exit("no frame within the limit")

    def ping(self, window):
        """Asks window's program for an answer (_NET_WM_PING), which it gives once it has
        handled the events sent before."""
        self.pings += 1
        protocols = self.d.intern_atom("WM_PROTOCOLS")
        ping = self.d.intern_atom("_NET_WM_PING")
        window.send_event(event.ClientMessage(window=window, client_type=protocols,
                                              data=(32, [ping, self.pings, window.id, 0, 0])))
        self.d.flush()
        return ping

    def answer(self, since, window):
        """The milliseconds from since to the last frame of the program's answer to what was
        sent: the last it paints before it is quiet for SETTLE seconds and answers a ping
        sent after that frame at once. Qt answers a ping before it handles the keys that
        came with it, and a busy program answers late: so pings go on one after another. A
        button repaints itself before it acts, so the first frame after a key need not show
        what the key did."""
        ping = self.ping(window)
        sent, last = now(), None
        for e in self.events(since + LIMIT):
            if self.painted(e):
                last = now()
            elif (e is not None and e.type == X.ClientMessage and e.data[1][0] == ping
                  and e.data[1][1] == self.pings):
                answered = now()
                if (last is not None and sent > last and answered - sent < 0.03
                        and answered - last > SETTLE):
                    return (last - since) * 1000
                time.sleep(0.01)
                self.ping(window)
                sent = now()
        sys.exit("no answer within the limit")


def floor(path, folder):
    data = open(path, "rb").read()
    began = now()
    fresh = os.path.join(folder, ".floor.new")
    fd = os.open(fresh, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    os.write(fd, data)
    os.fsync(fd)
    os.close(fd)
    os.rename(fresh, os.path.join(folder, ".floor"))
    dir_fd = os.open(folder, os.O_RDONLY)
    os.fsync(dir_fd)
    os.close(dir_fd)
    print("%.2f" % ((now() - began) * 1000))


def scan(path, text):
    lines = open(path, "rb").read().split(b"\r\n")
    texts = b"\n".join(line[10:] for line in lines[3:]).lower()
    needle = text.encode().lower()
    began = now()
    found, at = 0, texts.find(needle)
    while at >= 0:
        found += 1
        at = texts.find(needle, at + 1)
    print("%.2f" % ((now() - began) * 1000))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    command, wm_class = sys.argv[1], sys.argv[2]
    if command == "floor":
        return floor(wm_class, sys.argv[3])
    if command == "scan":
        return scan(wm_class, sys.argv[3])
    s = Screen()
    if command == "start":
        began = now()
        child = subprocess.Popen(sys.argv[3:], start_new_session=True,
                                 stdout=subprocess.DEVNULL)
        # A window's class is read as it is set: a program that ends at its first frame may
        # be gone before its damage is read.
        classes = {}
        for event in s.events(began + LIMIT):
            if event is None:
                # A program that ends at its first frame (startup_bench) may end before
                # its frame reaches the screen: its end is that frame.
                if child.poll() is not None:
                    print("%.1f %d" % ((now() - began) * 1000, child.pid))
                    return
                continue
            if event.type == X.CreateNotify:
                event.window.change_attributes(event_mask=X.PropertyChangeMask)
                s.watch(event.window)
                try:
                    classes[event.window.id] = event.window.get_wm_class()
                except Exception:
                    pass
            elif event.type == X.PropertyNotify and event.atom == Xatom.WM_CLASS:
                try:
                    classes[event.window.id] = event.window.get_wm_class()
                except Exception:
                    pass
            elif event.type == s.damage_event:
                got = classes.get(event.drawable.id)
                if not got and event.drawable.id in s.watched:
                    try:
                        got = classes[event.drawable.id] = s.watched[event.drawable.id].get_wm_class()
                    except Exception:
                        pass
                if got and wm_class in got:
                    print("%.1f %d" % ((now() - began) * 1000, child.pid))
                    return
        sys.exit("no frame within the limit")
    windows = s.windows_of(wm_class)
    if not windows:
        sys.exit("no window of class " + wm_class)
    for window in windows:
        s.watch(window)
    s.d.sync()
    if command == "keys":
        for key in sys.argv[3:]:
            codes = s.keycodes(key)
            s.press(codes)
            s.release(codes)
            s.settle()
        return
    codes = s.keycodes(sys.argv[3])
    s.settle()
    s.old = set()
    if command == "key":
        began = now()
        s.press(codes)
        s.release(codes)
        ms = s.answer(began, windows[0])
    elif command == "release":
        s.press(codes)
        s.settle()
        began = now()
        s.release(codes)
        ms = s.answer(began, windows[0])
    elif command == "popup":
        s.old = set(s.watched)
        began = now()
        s.press(codes)
        ms = s.next_frame(began)
        s.release(codes)
    else:
        sys.exit(__doc__)
    s.settle()
    print("%.1f" % ms)


if __name__ == "__main__":
    main()
