#!/usr/bin/python3
"""A desktop notification service for the tests (org.freedesktop.Notifications on the session
bus): each Notify call is written to the log as one line, "<app>|<icon>|<summary>|<body>",
and answered with a new id. Runs until killed.

usage: notification_service.py LOG
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"


class Notifications(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.log = log
        self.last_id = 0

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        with open(self.log, "a", encoding="utf-8") as log:
            log.write(f"{app}|{icon}|{summary}|{body}\n")
        self.last_id += 1
        return self.last_id

    @dbus.service.method(NAME, out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method(NAME, out_signature="ssss")
    def GetServerInformation(self):
        return ["test-notifications", "ombrisk-tests", "1", "1.2"]

    @dbus.service.method(NAME, in_signature="u")
    def CloseNotification(self, _id):
        pass


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
service = Notifications(bus, sys.argv[1])
name = dbus.service.BusName(NAME, bus, do_not_queue=True)
GLib.MainLoop().run()
