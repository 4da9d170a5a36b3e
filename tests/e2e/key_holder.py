#!/usr/bin/python3
"""Another X client that holds a key grabbed on the root window, as a program that already
uses a shortcut does: grabs Ctrl+Alt+Insert with every combination of the lock keys, prints
"held" and keeps the grab until standard input closes."""
import sys

from Xlib import X, XK, display


def main():
    d = display.Display()
    root = d.screen().root
    code = d.keysym_to_keycode(XK.string_to_keysym("Insert"))
    for locks in (0, X.LockMask, X.Mod2Mask, X.LockMask | X.Mod2Mask):
        root.grab_key(code, X.ControlMask | X.Mod1Mask | locks, True, X.GrabModeAsync,
                      X.GrabModeAsync)
    d.sync()
    print("held", flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
