#!/usr/bin/python3
"""Finds the controls of a running program as a screen reader does, through AT-SPI, and
tells where they are or what state they are in.

    ui.py [--pid PID] [--wait SECONDS] where ROLE NAME
        prints the centre of the first shown control with that role whose name (or, for a
        control without a name, its description) is NAME, in the coordinates that the
        toolkit reports: the screen's on X11, the window's on Wayland
    ui.py [--pid PID] [--wait SECONDS] box ROLE NAME
        prints the left, top, width and height of that control, in the same coordinates
    ui.py [--pid PID] [--wait SECONDS] state ROLE NAME STATE
        succeeds when that control is in STATE (checked, showing, enabled, ...)
    ui.py [--pid PID] [--wait SECONDS] text ROLE NAME
        prints the text of that control's first child label (the text of a message box)
    ui.py [--pid PID] [--wait SECONDS] value ROLE NAME
        prints the text that control holds, as a screen reader reads it (an edit field's
        contents, line breaks as they are)

ROLE is an AT-SPI role name such as "push button", "combo box", "list item", "menu item",
"image", "frame" or "dialog"; NAME "*" matches any control of the role. With --wait the
lookup is repeated until it succeeds or SECONDS have passed. Exits 1 when no control
matched.
"""
import argparse
import sys
import time

import pyatspi


def applications(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is None:
            continue
        try:
            if pid and app.get_process_id() != pid:
                continue
        except Exception:
            continue
        yield app


def matches(node, role, name):
    if node.getRoleName() != role:
        return False
    return name == "*" or node.name == name or (not node.name and node.description == name)


def extents(node):
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:
        return None
    return box.x, box.y, box.width, box.height


def shown(node):
    box = extents(node)
    return node.getState().contains(pyatspi.STATE_SHOWING) and box and box[2] > 0 and box[3] > 0


def find(pid, role, name, need_shown=True):
    def walk(node, depth):
        if node is None or depth > 12:
            return None
        try:
            if matches(node, role, name) and (not need_shown or shown(node)):
                return node
            for index in range(node.childCount):
                found = walk(node.getChildAtIndex(index), depth + 1)
                if found is not None:
                    return found
        except Exception:  # the tree changes while it is read
            return None
        return None

    for app in applications(pid):
        found = walk(app, 0)
        if found is not None:
            return found
    return None


def label_text(node):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        if child.getRoleName() == "label" and child.name:
            return child.name
        text = label_text(child)
        if text:
            return text
    return None


def answer(args):
    if args.command in ("where", "box"):
        node = find(args.pid, args.role, args.name)
        if node is None:
            return None
        x, y, width, height = extents(node)
        if args.command == "box":
            return f"{x} {y} {width} {height}"
        return f"{x + width // 2} {y + height // 2}"
    if args.command == "state":
        node = find(args.pid, args.role, args.name, need_shown=False)
        if node is None:
            return None
        wanted = getattr(pyatspi, "STATE_" + args.state.upper())
        return "yes" if node.getState().contains(wanted) else None
    if args.command == "text":
        node = find(args.pid, args.role, args.name)
        return label_text(node) if node is not None else None
    if args.command == "value":
        node = find(args.pid, args.role, args.name)
        if node is None:
            return None
        try:
            return node.queryText().getText(0, -1)
        except NotImplementedError:
            return None
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, default=0)
    parser.add_argument("--wait", type=float, default=0)
    parser.add_argument("command", choices=["where", "box", "state", "text", "value"])
    parser.add_argument("role")
    parser.add_argument("name")
    parser.add_argument("state", nargs="?")
    args = parser.parse_args()
    deadline = time.monotonic() + args.wait
    while True:
        result = answer(args)
        if result is not None:
            if args.command != "state":
                print(result)
            return 0
        if time.monotonic() >= deadline:
            return 1
        time.sleep(0.1)


if __name__ == "__main__":
    sys.exit(main())
