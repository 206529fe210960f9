#!/usr/bin/python3
"""A scripted logind for end-to-end tests: owns org.freedesktop.login1 on the bus whose
address is the first argument (the program's system bus) and, on each command read from stdin,
one a line, emits the manager's PrepareForSleep signal from /org/freedesktop/login1:

  sleep     PrepareForSleep(true): the machine is about to sleep
  resume    PrepareForSleep(false): the machine has woken
  quit      end (so does the end of stdin)

Answers one JSON object a line on stdout: {"cmd": CMD, "ok": true}; unprompted, {"event":
"ready"} once the name is owned.
"""
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.login1"
PATH = "/org/freedesktop/login1"
MANAGER = "org.freedesktop.login1.Manager"


def emit(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


class Manager(dbus.service.Object):
    @dbus.service.signal(MANAGER, signature="b")
    def PrepareForSleep(self, start):
        pass


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    manager = Manager(bus, PATH)
    loop = GLib.MainLoop()

    def on_line(source, _condition):
        line = source.readline()
        command = line.strip()
        if not line or command == "quit":
            loop.quit()
            return False
        if command in ("sleep", "resume"):
            manager.PrepareForSleep(command == "sleep")
            bus.flush()
            emit({"cmd": command, "ok": True})
        else:
            emit({"cmd": command, "ok": False, "error": "unknown command"})
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_line)
    emit({"event": "ready", "name": str(name.get_name())})
    loop.run()


if __name__ == "__main__":
    main()
