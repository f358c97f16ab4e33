#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A plain GTK 3 window at a known place, and beside it an override-redirect pop-up menu.

    windows.py TITLE X Y W H [POPUP_X POPUP_Y POPUP_W POPUP_H]

Prints "ready" once both are mapped and drawn. A line "hide-popup" on standard input hides
the pop-up (as a menu closes when another window takes the pointer), answered by "hidden".
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    title = sys.argv[1]
    x, y, w, h = (int(v) for v in sys.argv[2:6])
    popup_at = [int(v) for v in sys.argv[6:10]]
    Gtk.Settings.get_default().set_property("gtk-enable-animations", False)
    windows = []
    window = Gtk.Window(title=title)
    window.set_default_size(w, h)
    window.move(x, y)
    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=8)
    for text in ("A GTK window at a known place", "with a label and a button"):
        box.pack_start(Gtk.Label(label=text), False, False, 0)
    box.pack_start(Gtk.Button(label="Press"), False, False, 0)
    window.add(box)
    window.connect("destroy", Gtk.main_quit)
    windows.append(window)
    if popup_at:
        popup = Gtk.Window(type=Gtk.WindowType.POPUP)
        popup.set_type_hint(Gdk.WindowTypeHint.POPUP_MENU)
        popup.move(popup_at[0], popup_at[1])
        popup.set_default_size(popup_at[2], popup_at[3])
        popup.add(Gtk.Label(label="A menu"))
        windows.append(popup)
    waiting = set(range(len(windows)))

    def ready(*_):
        print("ready", flush=True)
        return False

    def mapped(_widget, _event, index):
        waiting.discard(index)
        if not waiting:
            # Idle work at a low priority runs after GTK's redraw of the new windows.
            GLib.idle_add(ready, priority=GLib.PRIORITY_LOW)
        return False

    for index, each in enumerate(windows):
        each.connect("map-event", mapped, index)
        each.show_all()

    def unmapped(*_):
        print("hidden", flush=True)
        return False

    def command(channel, _condition):
        line = channel.readline()
        if not line:
            return False
        if line.strip() == "hide-popup" and len(windows) > 1:
            windows[1].connect("unmap-event", unmapped)
            windows[1].hide()
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP,
                      command)
    Gtk.main()


if __name__ == "__main__":
    main()
