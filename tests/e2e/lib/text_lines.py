#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A GTK 3 text view at the toolkit's defaults (animations, overlay scrollbars, the blinking
caret) holding numbered lines, each on a paragraph background of its own from a 6 x 6 x 6 cube
of colours (white left out), for the scrolling capture to scroll and a test to read back.

    text_lines.py LINES WIDTH HEIGHT

Prints "ready X Y W H" once drawn: the text view's top-left on the screen and its size.
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

CUBE = [0, 95, 135, 175, 215, 255]


def colour(i):
    n = i % 215
    return Gdk.RGBA(CUBE[n // 36] / 255, CUBE[n // 6 % 6] / 255, CUBE[n % 6] / 255, 1)


def main():
    lines, width, height = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    window = Gtk.Window(title="glimra-test-text")
    window.set_default_size(width, height)
    window.move(40, 60)
    scrolled = Gtk.ScrolledWindow()
    view = Gtk.TextView()
    buffer = view.get_buffer()
    for i in range(lines):
        tag = buffer.create_tag(None, paragraph_background_rgba=colour(i))
        text = f"{i + 1:04d} " + "the quick brown fox jumps "[: i % 25 + 1] * (i % 3 + 1)
        buffer.insert_with_tags(buffer.get_end_iter(), text + ("\n" if i + 1 < lines else ""), tag)
    buffer.place_cursor(buffer.get_start_iter())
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
