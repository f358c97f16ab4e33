#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# A panel as desktops have them, for window managers that bring none: a dock window at the top
# of one monitor that reserves its rows (_NET_WM_STRUT_PARTIAL), in a colour of its own. Prints
# "ready" once it is mapped and drawn. Arguments: x y width height (the monitor's top rows).
import subprocess
import sys

import gi

gi.require_version('Gtk', '3.0')
gi.require_version('Gdk', '3.0')
gi.require_version('GdkX11', '3.0')
from gi.repository import Gdk, GdkX11, GLib, Gtk  # noqa: E402,F401

x, y, width, height = (int(a) for a in sys.argv[1:5])
window = Gtk.Window(title='strut panel')
window.set_type_hint(Gdk.WindowTypeHint.DOCK)
window.set_decorated(False)
window.set_default_size(width, height)
window.move(x, y)
css = Gtk.CssProvider()
css.load_from_data(b'window { background: #337350; }')
Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), css,
                                         Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
window.realize()
xid = window.get_window().get_xid()
# Reserved before the map, as panels do: left, right, top, bottom, then the start and end of each.
strut = [0, 0, y + height, 0, 0, 0, 0, 0, x, x + width - 1, 0, 0]
for name, values in (('_NET_WM_STRUT', strut[:4]), ('_NET_WM_STRUT_PARTIAL', strut)):
    subprocess.run(['xprop', '-id', str(xid), '-f', name, '32c', '-set', name,
                    ','.join(str(v) for v in values)], check=True)
told = []


def drawn(*_):
    if not told:
        told.append(True)
        print('ready', flush=True)
    return False


window.connect('map-event', lambda *_: GLib.idle_add(drawn))
window.show_all()
Gtk.main()
