#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A plain GTK 3 scrolled window showing one tall image, for the scrolling capture to scroll.

    scroll_window.py IMAGE WIDTH HEIGHT

Prints "ready X Y W H" once drawn (the viewport's top-left on the screen and its size), then
"value V MAX" whenever the vertical position changes.
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def main():
    image, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    # Instant, plain scrolling: no animation between positions, no fading overlay scrollbar.
    Gtk.Settings.get_default().set_property("gtk-enable-animations", False)
    window = Gtk.Window(title="glimra-test-scroller")
    window.set_default_size(width, height)
    window.move(40, 60)
    scrolled = Gtk.ScrolledWindow()
    scrolled.set_policy(Gtk.PolicyType.NEVER, Gtk.PolicyType.ALWAYS)
    scrolled.set_overlay_scrolling(False)
    scrolled.set_shadow_type(Gtk.ShadowType.NONE)
    picture = Gtk.Image.new_from_file(image)
    picture.set_halign(Gtk.Align.START)
    picture.set_valign(Gtk.Align.START)
    scrolled.add(picture)
    window.add(scrolled)
    window.connect("destroy", Gtk.main_quit)
    adjustment = scrolled.get_vadjustment()

    def report(adj):
        print(f"value {adj.get_value():.0f} {adj.get_upper() - adj.get_page_size():.0f}",
              flush=True)

    def ready(*_):
        x, y = scrolled.get_window().get_origin()[1:]
        alloc = scrolled.get_allocation()
        print(f"ready {x + alloc.x} {y + alloc.y} {alloc.width} {alloc.height}", flush=True)
        adjustment.connect("value-changed", report)
        return False

    def mapped(*_):
        # Idle work at a low priority runs after GTK's redraw of the new window.
        GLib.idle_add(ready, priority=GLib.PRIORITY_LOW)
        return False

    window.connect("map-event", mapped)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
