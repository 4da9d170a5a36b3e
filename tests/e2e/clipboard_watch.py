#!/usr/bin/python3
"""Watches the clipboard of the X display as another program sees it. Prints "offer" for
every change of the CLIPBOARD selection's owner, that is each time a program offers the
clipboard, also the program that owns it already, and "mark" for every change of the
SECONDARY selection's owner, which a test sets as a barrier: once its mark is printed,
every offer made before it has been printed too. The first line, "watching", tells that
the watch has begun.
    clipboard_watch.py   (runs until ended; DISPLAY names the display)
"""
import sys

from Xlib import display
from Xlib.ext import xfixes


def main():
    screen = display.Display()
    if not screen.has_extension("XFIXES"):
        sys.exit("the display has no XFIXES extension")
    screen.xfixes_query_version()
    root = screen.screen().root
    names = {}
    for name, line in (("CLIPBOARD", "offer"), ("SECONDARY", "mark")):
        atom = screen.intern_atom(name)
        names[atom] = line
        screen.xfixes_select_selection_input(root, atom, xfixes.XFixesSetSelectionOwnerNotifyMask)
    screen.sync()
    print("watching", flush=True)
    owner_set = screen.extension_event.SetSelectionOwnerNotify  # (event type, sub-code)
    while True:
        event = screen.next_event()
        if (event.type, getattr(event, "sub_code", None)) == owner_set:
            print(f"{names.get(event.selection, '?')} owner=0x{event.owner.id:x}", flush=True)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        pass
