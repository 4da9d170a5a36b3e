#!/usr/bin/python3
"""Another program beside Snipcard, as its users have: a GTK window with one text field,
told what to do one line at a time on standard input, answering each on standard output.
The field holds the keyboard focus from the start, as where the user types.

    copy TEXT    puts TEXT into the field, selects it and copies it as a user would (the
                 program stays the clipboard's owner and serves it); answers "copied"
    copy-lines TEXT  as copy, each \\n in TEXT a line break of the text copied
    paste        empties the field and pastes the clipboard's text into it; answers the
                 field's text on one line, line breaks written as \\n
    set TEXT     puts TEXT into the field, the cursor at its end; answers "set"
    text         answers the field's text on one line, line breaks written as \\n
    quit         ends the program
"""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    window = Gtk.Window(title="Other program")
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
        if command == "copy":
            field.set_text(argument)
            field.grab_focus()
            field.select_region(0, -1)
            field.copy_clipboard()
            answer("copied")
        elif command == "copy-lines":
            field.set_text(argument.replace("\\n", "\n"))
            field.grab_focus()
            field.select_region(0, -1)
            field.copy_clipboard()
            answer("copied")
        elif command == "paste":
            # As the field's own paste does: ask the clipboard's owner, and insert its text
            # once it answers.
            def pasted(clipboard, text):
                field.set_text("")
                field.grab_focus()
                if text:
                    field.insert_text(text, 0)
                answer(field.get_text().replace("\n", "\\n"))

            Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).request_text(pasted)
        elif command == "set":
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
