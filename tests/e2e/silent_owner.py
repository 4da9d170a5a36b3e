#!/usr/bin/python3
"""Takes the CLIPBOARD selection and never answers a request for it, as a hung program
does. Prints "owned" once it holds the selection, then waits until it is killed.

    silent_owner.py
"""
import sys

from Xlib import X, display

connection = display.Display()
window = connection.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
clipboard = connection.intern_atom("CLIPBOARD")
window.set_selection_owner(clipboard, X.CurrentTime)
connection.sync()
if connection.get_selection_owner(clipboard) != window:
    sys.exit("could not take the clipboard")
print("owned", flush=True)
while True:
    connection.next_event()  # every SelectionRequest goes unanswered
