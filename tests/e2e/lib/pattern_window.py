#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A full-screen GTK 3 window showing one image at its own pixels, for compositors that draw no
background of a program's choosing (KWin, GNOME Shell).

    pattern_window.py IMAGE [MONITOR]

Prints "ready" once the window is full screen at the image's size and drawn.
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402


def main():
    window = Gtk.Window(title="glimra-test-pattern")
    window.set_decorated(False)
    picture = Gtk.Image.new_from_file(sys.argv[1])
    picture.set_halign(Gtk.Align.START)
    picture.set_valign(Gtk.Align.START)
    window.add(picture)
    size = picture.get_pixbuf()
    state = {"painted": 0}

    # Two frames painted at the full size: the first has reached the compositor by the second.
    def after_paint(_clock):
        allocation = window.get_allocation()
        if (allocation.width, allocation.height) != (size.get_width(), size.get_height()):
            return
        state["painted"] += 1
        if state["painted"] == 2:
            print("ready", flush=True)
        if state["painted"] < 2:
            window.queue_draw()

    window.connect("realize", lambda w: w.get_frame_clock().connect("after-paint", after_paint))
    window.connect("destroy", Gtk.main_quit)
    monitor = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    window.fullscreen_on_monitor(window.get_screen(), monitor)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
