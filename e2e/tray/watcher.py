#!/usr/bin/python3
"""A scripted StatusNotifierWatcher for end-to-end tests of the tray icon.

It owns org.kde.StatusNotifierWatcher on the session bus, records the items that register,
and answers commands read from stdin, one a line, with one JSON object a line on stdout.
Commands act on the item that registered last, or on `@SERVICE CMD ...` for another one:

  items                       registered items, as "bus-name/path"
  props                       org.freedesktop.DBus.Properties.GetAll of the item
  activate [X Y]              Activate(X, Y)             (default 0 0)
  secondary [X Y]             SecondaryActivate(X, Y)
  context [X Y]               ContextMenu(X, Y)
  scroll DELTA ORIENTATION    Scroll(DELTA, ORIENTATION)
  layout                      the item's dbusmenu, flattened: [{id, label, type, enabled,
                              visible, ...}] with the defaults filled in
  click LABEL                 dbusmenu Event(id, "clicked", 0, now) on the item labelled LABEL
  release                     give up the watcher's name: items see the watcher vanish
  own                         take the name again: items should register anew
  quit                        end the watcher (so does the end of stdin)

Answers: {"cmd": CMD, "ok": true, "result": ...} or {"cmd": CMD, "ok": false, "error": TEXT,
"error_name": D-BUS ERROR NAME}. A click that ends the program ("Quit") may answer
org.freedesktop.DBus.Error.NoReply: judge it by the program's exit. Unprompted lines:
{"event": "ready"}, {"event": "registered", "service": ..., "sender": ...},
{"event": "unregistered", "service": ...}, {"event": "released"}.
Byte arrays (the icon's pixels) come as Base64.
"""
import base64
import json
import os
import sys
import time

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

WATCHER_NAME = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_INTERFACE = "org.kde.StatusNotifierItem"
ITEM_PATH = "/StatusNotifierItem"
MENU_INTERFACE = "com.canonical.dbusmenu"
PROPERTIES = "org.freedesktop.DBus.Properties"


def emit(obj):
    try:
        sys.stdout.write(json.dumps(obj) + "\n")
        sys.stdout.flush()
    except BrokenPipeError:
        os._exit(0)  # nobody listens any more: the test is over


def plain(value):
    """D-Bus values as JSON-friendly Python values."""
    if isinstance(value, (bytes, bytearray, dbus.ByteArray)):
        return base64.b64encode(bytes(value)).decode("ascii")
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.String, dbus.ObjectPath, dbus.Signature)):
        return str(value)
    if isinstance(value, (int, dbus.Byte)):
        return int(value)
    if isinstance(value, float):
        return float(value)
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        if isinstance(value, dbus.Array) and value.signature == "y":
            return base64.b64encode(bytes(int(b) for b in value)).decode("ascii")
        return [plain(v) for v in value]
    return str(value)


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, WATCHER_PATH)
        self.bus = bus
        self.items = []  # [(service, bus_name, path)], oldest first
        self.name_watches = {}

    # --- the watcher's own interface ------------------------------------------------
    @dbus.service.method(WATCHER_NAME, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        if service.startswith("/"):
            bus_name, path = sender, service
        else:
            bus_name, path = service, ITEM_PATH
        key = bus_name + path
        self.items = [item for item in self.items if item[0] != key]
        self.items.append((key, bus_name, path))
        if bus_name not in self.name_watches:
            self.name_watches[bus_name] = self.bus.watch_name_owner(
                bus_name, lambda owner, name=bus_name: self._owner_changed(name, owner))
        self.StatusNotifierItemRegistered(key)
        emit({"event": "registered", "service": key, "sender": str(sender)})

    @dbus.service.method(WATCHER_NAME, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER_NAME, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.signal(WATCHER_NAME, signature="s")
    def StatusNotifierItemUnregistered(self, service):
        pass

    @dbus.service.signal(WATCHER_NAME, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    def _properties(self):
        return {
            "RegisteredStatusNotifierItems": dbus.Array([i[0] for i in self.items], signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        props = self._properties()
        if interface != WATCHER_NAME or name not in props:
            raise dbus.exceptions.DBusException(
                "No property %s.%s" % (interface, name),
                name="org.freedesktop.DBus.Error.UnknownProperty")
        return props[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self._properties() if interface == WATCHER_NAME else {}

    def _owner_changed(self, bus_name, owner):
        if owner:
            return
        gone = [item for item in self.items if item[1] == bus_name]
        self.items = [item for item in self.items if item[1] != bus_name]
        watch = self.name_watches.pop(bus_name, None)
        if watch is not None:
            GLib.idle_add(self._cancel_watch, watch)  # not from inside its own callback
        for key, _, _ in gone:
            self.StatusNotifierItemUnregistered(key)
            emit({"event": "unregistered", "service": key})

    @staticmethod
    def _cancel_watch(watch):
        watch.cancel()
        return False

    def forget_items(self):
        for watch in self.name_watches.values():
            watch.cancel()
        self.name_watches.clear()
        self.items = []


class Session:
    def __init__(self, loop):
        self.loop = loop
        self.bus = dbus.SessionBus()
        self.watcher = Watcher(self.bus)
        self.name = None
        self.pending = b""

    def own(self):
        if self.name is not None:
            return True
        try:
            self.name = dbus.service.BusName(WATCHER_NAME, self.bus, do_not_queue=True)
        except dbus.exceptions.NameExistsException as error:
            emit({"event": "error", "error": str(error)})
            return False
        return True

    def release(self):
        if self.name is None:
            return
        self.bus.release_name(WATCHER_NAME)
        self.name = None
        self.watcher.forget_items()  # a watcher that goes away forgets what it held
        emit({"event": "released"})

    # --- talking to items -------------------------------------------------------------
    def item(self, service):
        for key, bus_name, path in reversed(self.watcher.items):
            if service is None or service in (key, bus_name):
                return bus_name, path
        raise LookupError("no item registered" if service is None else "no item " + service)

    def call(self, cmd, bus_name, path, interface, method, args, signature, on_result=None, **kw):
        def ok(*result):
            value = result[0] if len(result) == 1 else list(result)
            emit({"cmd": cmd, "ok": True,
                  "result": on_result(value) if on_result else plain(value) if result else None})

        def failed(error):
            emit({"cmd": cmd, "ok": False, "error": str(error),
                  "error_name": error.get_dbus_name() if hasattr(error, "get_dbus_name") else None})

        self.bus.call_async(bus_name, path, interface, method, signature, args,
                            ok, failed, timeout=10, **kw)

    def menu_path(self, bus_name, path):
        proxy = self.bus.get_object(bus_name, path, introspect=False)
        return str(proxy.Get(ITEM_INTERFACE, "Menu", dbus_interface=PROPERTIES, timeout=10))

    def layout(self, bus_name, path):
        proxy = self.bus.get_object(bus_name, self.menu_path(bus_name, path), introspect=False)
        _, root = proxy.GetLayout(0, -1, dbus.Array([], signature="s"),
                                  dbus_interface=MENU_INTERFACE, timeout=10)
        items = []

        def walk(node):
            for child in node[2]:
                item_id, props = int(child[0]), plain(child[1])
                # dbusmenu leaves out properties at their defaults
                items.append(dict({"type": "standard", "enabled": True, "visible": True},
                                  **props, id=item_id))
                walk(child)

        walk(root)
        return items

    def run(self, line):
        words = line.split()
        service = None
        if words and words[0].startswith("@"):
            service, words = words[0][1:], words[1:]
        if not words:
            return
        cmd, args = words[0], words[1:]
        try:
            self.command(cmd, args, service, line)
        except Exception as error:  # every failure is an answer, never the watcher's end
            emit({"cmd": cmd, "ok": False, "error": str(error),
                  "error_name": error.get_dbus_name() if hasattr(error, "get_dbus_name") else None})

    def command(self, cmd, args, service, line):
        def point():
            return [dbus.Int32(int(args[0])), dbus.Int32(int(args[1]))] if len(args) >= 2 \
                else [dbus.Int32(0), dbus.Int32(0)]

        if cmd == "quit":
            self.loop.quit()
        elif cmd == "items":
            emit({"cmd": cmd, "ok": True, "result": [item[0] for item in self.watcher.items]})
        elif cmd == "release":
            self.release()
            emit({"cmd": cmd, "ok": True, "result": None})
        elif cmd == "own":
            emit({"cmd": cmd, "ok": self.own(), "result": None})
        elif cmd == "props":
            bus_name, path = self.item(service)
            self.call(cmd, bus_name, path, PROPERTIES, "GetAll", [ITEM_INTERFACE], "s",
                      byte_arrays=True)
        elif cmd in ("activate", "secondary", "context"):
            method = {"activate": "Activate", "secondary": "SecondaryActivate",
                      "context": "ContextMenu"}[cmd]
            bus_name, path = self.item(service)
            self.call(cmd, bus_name, path, ITEM_INTERFACE, method, point(), "ii")
        elif cmd == "scroll":
            bus_name, path = self.item(service)
            self.call(cmd, bus_name, path, ITEM_INTERFACE, "Scroll",
                      [dbus.Int32(int(args[0])), args[1]], "is")
        elif cmd == "layout":
            emit({"cmd": cmd, "ok": True, "result": self.layout(*self.item(service))})
        elif cmd == "click":
            label = line.split(None, 1 if service is None else 2)[-1].strip()
            bus_name, path = self.item(service)
            matches = [item for item in self.layout(bus_name, path) if item.get("label") == label]
            if not matches:
                raise LookupError("no menu item labelled " + label)
            self.call(cmd, bus_name, self.menu_path(bus_name, path), MENU_INTERFACE, "Event",
                      [dbus.Int32(matches[0]["id"]), "clicked", dbus.Int32(0, variant_level=1),
                       dbus.UInt32(int(time.time()) & 0xFFFFFFFF)], "isvu")
        else:
            raise ValueError("unknown command " + cmd)

    def on_stdin(self, fd, condition):
        chunk = os.read(fd, 4096) if condition & GLib.IO_IN else b""
        if not chunk:
            self.loop.quit()
            return False
        self.pending += chunk
        while b"\n" in self.pending:
            line, self.pending = self.pending.split(b"\n", 1)
            self.run(line.decode("utf-8", "replace").strip())
        return True


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    loop = GLib.MainLoop()
    session = Session(loop)
    if not session.own():
        return 1
    GLib.io_add_watch(sys.stdin.fileno(), GLib.PRIORITY_DEFAULT,
                      GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, session.on_stdin)
    emit({"event": "ready"})
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
