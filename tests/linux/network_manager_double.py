#!/usr/bin/env python3
"""A stand-in for NetworkManager on a private bus, for the network source's tests.

Usage: network_manager_double.py BUS_ADDRESS
It connects to the bus and serves the objects NetworkManager would (the manager, devices,
access points, active connections, each with org.freedesktop.DBus.Properties), driven by JSON
commands on standard input, one a line. After each command, and the signals NetworkManager
would send for it, it prints "ok" (or "error: ...") on a line of its own, so the test knows the
signals are on the bus before it looks for them.

Commands:
  {"op": "claim"}                          take the name org.freedesktop.NetworkManager
  {"op": "release"}                        give it up
  {"op": "device", "n": 1, "interface": "wlan0", "type": 2, "metered": 1, "ip_interface": ""}
  {"op": "access_point", "n": 1, "ssid": "HomeNet"}
  {"op": "wifi", "device": 1, "access_point": 1}     the Wi-Fi device's active access point
  {"op": "metered", "device": 1, "metered": 2}
  {"op": "activate", "n": 1, "id": "...", "uuid": "...", "type": "802-11-wireless",
   "vpn": false, "devices": [1], "state": 2}
  {"op": "deactivate", "n": 1}
  {"op": "replace", "old": 1, "new": 2, ...the activate fields of the new one...}
The manager lists the active connections by their numbers, lowest first.
"""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SERVICE = "org.freedesktop.NetworkManager"
ROOT = "/org/freedesktop/NetworkManager"
MANAGER = "org.freedesktop.NetworkManager"
DEVICE = "org.freedesktop.NetworkManager.Device"
WIRELESS = "org.freedesktop.NetworkManager.Device.Wireless"
ACCESS_POINT = "org.freedesktop.NetworkManager.AccessPoint"
ACTIVE = "org.freedesktop.NetworkManager.Connection.Active"
PROPERTIES = "org.freedesktop.DBus.Properties"


class Node(dbus.service.Object):
    """An object with properties by interface, read through org.freedesktop.DBus.Properties."""

    def __init__(self, bus, path, properties):
        super().__init__(bus, path)
        self.path = path
        self.properties = properties

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        try:
            return self.properties[interface][name]
        except KeyError:
            raise dbus.exceptions.DBusException(
                f"no property {interface}.{name}",
                name="org.freedesktop.DBus.Error.UnknownProperty")

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return dbus.Dictionary(self.properties.get(interface, {}), signature="sv")

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    def set(self, interface, changes):
        self.properties.setdefault(interface, {}).update(changes)
        self.PropertiesChanged(interface, dbus.Dictionary(changes, signature="sv"),
                               dbus.Array([], signature="s"))


class Manager(Node):
    @dbus.service.signal(MANAGER, signature="u")
    def StateChanged(self, state):
        pass


class ActiveConnection(Node):
    @dbus.service.signal(ACTIVE, signature="uu")
    def StateChanged(self, state, reason):
        pass


def paths(values):
    return dbus.Array([dbus.ObjectPath(v) for v in values], signature="o")


class Double:
    def __init__(self, address):
        self.bus = dbus.bus.BusConnection(address)
        self.name = None
        self.manager = Manager(self.bus, ROOT, {MANAGER: {
            "ActiveConnections": paths([]), "Devices": paths([]), "State": dbus.UInt32(70)}})
        self.devices = {}
        self.points = {}
        self.active = {}

    def device_path(self, n):
        return f"{ROOT}/Devices/{n}"

    def active_path(self, n):
        return f"{ROOT}/ActiveConnection/{n}"

    def op_claim(self, command):
        self.name = dbus.service.BusName(SERVICE, self.bus, do_not_queue=True)

    def op_release(self, command):
        self.bus.release_name(SERVICE)
        self.name = None

    def op_device(self, command):
        n = command["n"]
        properties = {DEVICE: {
            "Interface": command["interface"],
            "IpInterface": command.get("ip_interface", command["interface"]),
            "DeviceType": dbus.UInt32(command["type"]),
            "Metered": dbus.UInt32(command.get("metered", 0)),
            "ActiveConnection": dbus.ObjectPath("/"),
            "State": dbus.UInt32(30)}}
        if command["type"] == 2:
            properties[WIRELESS] = {"ActiveAccessPoint": dbus.ObjectPath("/")}
        self.devices[n] = Node(self.bus, self.device_path(n), properties)
        self.manager.set(MANAGER, {"Devices": paths(self.device_path(d) for d in self.devices)})

    def op_access_point(self, command):
        n = command["n"]
        ssid = dbus.ByteArray(command["ssid"].encode("utf-8"))
        self.points[n] = Node(self.bus, f"{ROOT}/AccessPoint/{n}",
                              {ACCESS_POINT: {"Ssid": dbus.Array(ssid, signature="y")}})

    def op_wifi(self, command):
        point = command["access_point"]
        path = f"{ROOT}/AccessPoint/{point}" if point else "/"
        self.devices[command["device"]].set(WIRELESS, {"ActiveAccessPoint": dbus.ObjectPath(path)})

    def op_metered(self, command):
        self.devices[command["device"]].set(DEVICE, {"Metered": dbus.UInt32(command["metered"])})

    def activate(self, command):
        n = command["n"]
        state = command.get("state", 2)
        connection = ActiveConnection(self.bus, self.active_path(n), {ACTIVE: {
            "Id": command["id"], "Uuid": command["uuid"], "Type": command["type"],
            "Vpn": dbus.Boolean(command.get("vpn", False)),
            "Devices": paths(self.device_path(d) for d in command["devices"]),
            "State": dbus.UInt32(state)}})
        self.active[n] = connection
        if not command.get("vpn", False):
            for d in command["devices"]:
                self.devices[d].set(DEVICE, {"ActiveConnection": dbus.ObjectPath(
                    self.active_path(n)), "State": dbus.UInt32(100)})

    def deactivate(self, n):
        connection = self.active.pop(n)
        connection.set(ACTIVE, {"State": dbus.UInt32(4)})
        connection.StateChanged(dbus.UInt32(4), dbus.UInt32(2))
        connection.remove_from_connection()

    def publish_active(self):
        self.manager.set(MANAGER, {
            "ActiveConnections": paths(self.active_path(n) for n in sorted(self.active))})

    def op_activate(self, command):
        self.activate(command)
        self.publish_active()

    def op_deactivate(self, command):
        self.deactivate(command["n"])
        self.publish_active()

    def op_replace(self, command):
        self.deactivate(command["old"])
        fresh = dict(command)
        fresh["n"] = command["new"]
        self.activate(fresh)
        self.publish_active()
        self.manager.StateChanged(dbus.UInt32(70))

    def run(self, line):
        command = json.loads(line)
        getattr(self, "op_" + command["op"])(command)


def main():
    DBusGMainLoop(set_as_default=True)
    double = Double(sys.argv[1])
    loop = GLib.MainLoop()

    def on_input(channel, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        try:
            double.run(line)
            reply = "ok"
        except Exception as error:  # the test reads the reason
            reply = f"error: {error!r}"
        # the bus has every signal of the command before the test hears of it
        double.bus.flush()
        print(reply, flush=True)
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
    print("ok", flush=True)
    loop.run()


if __name__ == "__main__":
    main()
