#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A GTK 3 text view at the toolkit's defaults (animations, overlay scrollbars, the blinking
caret) holding numbered lines, for the scrolling capture to scroll.

    text_view.py LINES WIDTH HEIGHT

Prints "ready X Y W H" once drawn: the text view's top-left on the screen and its size.
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def main():
    lines, width, height = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    window = Gtk.Window(title="glimra-bench-text")
    window.set_default_size(width, height)
    window.move(40, 60)
    scrolled = Gtk.ScrolledWindow()
    view = Gtk.TextView()
    view.get_buffer().set_text("\n".join(
        f"{i:05d} " + "the quick brown fox jumps over the lazy dog "[: i % 37 + 5] * (i % 3 + 1)
        for i in range(1, lines + 1)))
    view.get_buffer().place_cursor(view.get_buffer().get_start_iter())
    scrolled.add(view)
    window.add(scrolled)
    window.connect("destroy", Gtk.main_quit)

    def ready(*_):
        x, y = scrolled.get_window().get_origin()[1:]
        alloc = scrolled.get_allocation()
        print(f"ready {x + alloc.x} {y + alloc.y} {alloc.width} {alloc.height}", flush=True)
        return False

    window.connect("map-event", lambda *_: GLib.idle_add(ready, priority=GLib.PRIORITY_LOW))
    window.show_all()
    view.grab_focus()
    Gtk.main()


if __name__ == "__main__":
    main()
