#!/usr/bin/env python3
"""Two things the end-to-end run asks of the X server that xdotool cannot do, through libX11:

  x11.py tray-owner      exits 0 when a system tray owns _NET_SYSTEM_TRAY_S0 on screen 0
  x11.py close WINDOW    asks the window manager to close WINDOW (_NET_CLOSE_WINDOW), as the
                         title bar's close button does: the program gets WM_DELETE_WINDOW,
                         which Wine hands to it as WM_CLOSE
"""
import ctypes
import sys

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XGetSelectionOwner.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                         ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def main():
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("x11.py: cannot open the display")
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "tray-owner":
        owner = x.XGetSelectionOwner(display, x.XInternAtom(display, b"_NET_SYSTEM_TRAY_S0", 0))
        x.XCloseDisplay(display)
        sys.exit(0 if owner else 1)
    if command == "close" and len(sys.argv) == 3:
        event = Event()
        event.client.type = 33  # ClientMessage
        event.client.window = int(sys.argv[2], 0)
        event.client.message_type = x.XInternAtom(display, b"_NET_CLOSE_WINDOW", 0)
        event.client.format = 32
        event.client.data[0] = 0  # CurrentTime
        event.client.data[1] = 2  # from a pager or a tool, not the application
        mask = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
        x.XSendEvent(display, x.XDefaultRootWindow(display), 0, mask, ctypes.byref(event))
        x.XFlush(display)
        x.XCloseDisplay(display)
        return
    sys.exit(__doc__)


if __name__ == "__main__":
    main()
