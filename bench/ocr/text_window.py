#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A GTK 3 window showing known text in one font at one pixel size, at the top-left corner.

    text_window.py FAMILY PIXELS TEXT_FILE [WIDTH HEIGHT]

Prints "ready X Y W H" (the label's area on the screen) once drawn.
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def main():
    family, pixels, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    size = [int(v) for v in sys.argv[4:6]]
    with open(path, encoding="utf-8") as f:
        text = f.read().rstrip("\n")
    window = Gtk.Window(title="glimra-ocr-text")
    window.move(0, 0)
    css = Gtk.CssProvider()
    css.load_from_data(
        f'label {{ font-family: "{family}"; font-size: {pixels}px; padding: 8px; }}'.encode())
    Gtk.StyleContext.add_provider_for_screen(window.get_screen(), css,
                                             Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
    label = Gtk.Label(label=text)
    label.set_xalign(0)
    label.set_yalign(0)
    if size:
        label.set_size_request(*size)
        label.set_line_wrap(True)
    window.add(label)
    window.connect("destroy", Gtk.main_quit)

    def ready(*_):
        x, y = label.get_window().get_origin()[1:]
        a = label.get_allocation()
        print(f"ready {x + a.x} {y + a.y} {a.width} {a.height}", flush=True)
        return False

    def mapped(*_):
        GLib.idle_add(ready, priority=GLib.PRIORITY_LOW)
        return False

    window.connect("map-event", mapped)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
