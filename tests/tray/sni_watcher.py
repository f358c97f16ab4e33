#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A StatusNotifierWatcher for tests: owns org.kde.StatusNotifierWatcher on the session bus,
keeps the items that register, and drops them when their bus name goes away.

    sni_watcher.py [--reject]

--reject answers every RegisterStatusNotifierItem with an error, like a watcher that refuses
the item. Ends on SIGTERM or SIGINT.
"""
import signal
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.kde.StatusNotifierWatcher"
PATH = "/StatusNotifierWatcher"
XML = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface></node>"""


class Watcher:
    def __init__(self, reject):
        self.reject = reject
        self.items = {}  # service -> name watch id
        self.bus = None

    def on_bus(self, bus, _name):
        self.bus = bus
        info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
        bus.register_object(PATH, info, self.on_call, self.on_property, None)

    def on_call(self, bus, sender, _path, _iface, method, params, invocation):
        if method == "RegisterStatusNotifierHost":
            invocation.return_value(None)
            return
        if self.reject:
            invocation.return_dbus_error("org.kde.StatusNotifierWatcher.Error.Refused",
                                         "this watcher takes no items")
            return
        service = params.unpack()[0]
        # A bare object path means the item lives at that path under the caller's name.
        owner = sender if service.startswith("/") else service
        if service not in self.items:
            self.items[service] = Gio.bus_watch_name_on_connection(
                bus, owner, Gio.BusNameWatcherFlags.NONE, None,
                lambda *_: self.forget(service))
        invocation.return_value(None)
        bus.emit_signal(None, PATH, NAME, "StatusNotifierItemRegistered",
                        GLib.Variant("(s)", (service,)))

    def forget(self, service):
        watch = self.items.pop(service, None)
        if watch is not None:
            Gio.bus_unwatch_name(watch)
            self.bus.emit_signal(None, PATH, NAME, "StatusNotifierItemUnregistered",
                                 GLib.Variant("(s)", (service,)))

    def on_property(self, _bus, _sender, _path, _iface, prop):
        if prop == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", sorted(self.items))
        if prop == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        if prop == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None


def main():
    watcher = Watcher("--reject" in sys.argv[1:])
    loop = GLib.MainLoop()
    for signum in (signal.SIGTERM, signal.SIGINT):
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signum, loop.quit)
    Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                     watcher.on_bus, None, lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
