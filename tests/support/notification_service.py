#!/usr/bin/env python3
"""A stand-in for the desktop's notification service, for tests.

Usage: notification_service.py RECORD_FILE

Connects to the session bus that DBUS_SESSION_BUS_ADDRESS names, takes the name
org.freedesktop.Notifications and answers its methods as a notification daemon would. Every
Notify call is appended to RECORD_FILE as one JSON object per line (app, replaces, icon,
summary, body, actions, hints as strings, timeout). Prints "READY" on standard output once the
name is its own, and ends when the bus goes away, the name is lost or standard input closes.
"""

import json
import sys

from gi.repository import Gio, GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
INTERFACE = f"""
<node>
  <interface name="{NAME}">
    <method name="Notify">
      <arg direction="in" type="s" name="app_name"/>
      <arg direction="in" type="u" name="replaces_id"/>
      <arg direction="in" type="s" name="app_icon"/>
      <arg direction="in" type="s" name="summary"/>
      <arg direction="in" type="s" name="body"/>
      <arg direction="in" type="as" name="actions"/>
      <arg direction="in" type="a{{sv}}" name="hints"/>
      <arg direction="in" type="i" name="expire_timeout"/>
      <arg direction="out" type="u" name="id"/>
    </method>
    <method name="CloseNotification">
      <arg direction="in" type="u" name="id"/>
    </method>
    <method name="GetCapabilities">
      <arg direction="out" type="as" name="capabilities"/>
    </method>
    <method name="GetServerInformation">
      <arg direction="out" type="s" name="name"/>
      <arg direction="out" type="s" name="vendor"/>
      <arg direction="out" type="s" name="version"/>
      <arg direction="out" type="s" name="spec_version"/>
    </method>
  </interface>
</node>
"""


def main():
    record_path = sys.argv[1]
    loop = GLib.MainLoop()
    last_id = [0]

    def on_call(connection, sender, path, interface, method, parameters, invocation):
        if method == "Notify":
            app, replaces, icon, summary, body, actions, hints, timeout = parameters.unpack()
            last_id[0] += 1
            entry = {
                "app": app,
                "replaces": replaces,
                "icon": icon,
                "summary": summary,
                "body": body,
                "actions": actions,
                "hints": {key: str(value) for key, value in hints.items()},
                "timeout": timeout,
            }
            with open(record_path, "a", encoding="utf-8") as record:
                record.write(json.dumps(entry) + "\n")
            invocation.return_value(GLib.Variant("(u)", (last_id[0],)))
        elif method == "CloseNotification":
            invocation.return_value(None)
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["body"],)))
        elif method == "GetServerInformation":
            invocation.return_value(
                GLib.Variant("(ssss)", ("test-notifications", "tidewell-tests", "1", "1.2")))

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    bus.register_object(PATH, node.interfaces[0], on_call, None, None)
    bus.connect("closed", lambda *_: loop.quit())

    def on_acquired(*_):
        print("READY", flush=True)

    def on_lost(*_):
        loop.quit()

    Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE, on_acquired,
                                   on_lost)
    # The test holds the other end of standard input: its end ends this service too.
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
