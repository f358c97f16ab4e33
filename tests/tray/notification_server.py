#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""An org.freedesktop.Notifications server for tests: every Notify call is appended to the
file named on the command line as one JSON line, then answered with a fresh id.

    notification_server.py OUTPUT_FILE

Ends on SIGTERM or SIGINT.
"""
import json
import signal
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
XML = """<node><interface name="org.freedesktop.Notifications">
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
    <arg type="u" direction="out"/>
  </method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="GetServerInformation">
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
  </method>
</interface></node>"""


def main():
    output = sys.argv[1]
    count = [0]

    def on_call(_bus, _sender, _path, _iface, method, params, invocation):
        if method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["body"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("test", "glimra", "1", "1.2")))
        else:
            app, replaces, icon, summary, body, actions, hints, timeout = params.unpack()
            with open(output, "a", encoding="utf-8") as out:
                out.write(json.dumps({"app": app, "replaces": replaces, "icon": icon,
                                      "summary": summary, "body": body, "actions": actions,
                                      "timeout": timeout}) + "\n")
            count[0] += 1
            invocation.return_value(GLib.Variant("(u)", (count[0],)))

    def on_bus(bus, _name):
        info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
        bus.register_object(PATH, info, on_call, None, None)

    loop = GLib.MainLoop()
    for signum in (signal.SIGTERM, signal.SIGINT):
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signum, loop.quit)
    Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                     on_bus, None, lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
