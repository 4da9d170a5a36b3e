#!/usr/bin/python3
"""A program the user types in while Snipcard is summoned: a GTK window with one text field
that holds the keyboard focus, told what to do one line at a time on standard input and
answering each on standard output.

    set TEXT     puts TEXT into the field, the cursor at its end; answers "set"
    text         answers the field's text on one line, line breaks written as \\n
    quit         ends the program
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def main():
    window = Gtk.Window(title="Typing program")
    field = Gtk.Entry()
    window.add(field)
    window.set_default_size(400, 40)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    field.grab_focus()

    def answer(text):
        sys.stdout.write(text + "\n")
        sys.stdout.flush()

    def on_line(channel, condition):
        line = channel.readline()
        if not line:
            Gtk.main_quit()
            return False
        command, _, argument = line.rstrip("\n").partition(" ")
        if command == "set":
            field.set_text(argument)
            field.grab_focus()
            field.set_position(-1)
            answer("set")
        elif command == "text":
            answer(field.get_text().replace("\n", "\\n"))
        elif command == "quit":
            Gtk.main_quit()
            return False
        return True

    channel = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(channel, GLib.IO_IN | GLib.IO_HUP, on_line)
    Gtk.main()


if __name__ == "__main__":
    main()
