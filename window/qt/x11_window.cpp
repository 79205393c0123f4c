/*
 * Writes two window-manager states straight onto the X11 window through Qt's own xcb connection.
 * The atoms are looked up by name first, and if a lookup fails the property is left untouched.
 */
#include "window/qt/x11_window.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

namespace ombrisk {

void MarkSkipTaskbar(QWidget& window) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return;
  const auto intern = [connection](const char* name) -> xcb_atom_t {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    // Waits for the server's answer; the reply is allocated by xcb and is the caller's to free.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
  };
  const xcb_atom_t state = intern("_NET_WM_STATE");
  const xcb_atom_t states[] = {intern("_NET_WM_STATE_SKIP_TASKBAR"),
                               intern("_NET_WM_STATE_SKIP_PAGER")};
  if (state == XCB_ATOM_NONE || states[0] == XCB_ATOM_NONE || states[1] == XCB_ATOM_NONE) return;
  // winId() creates the native window if there is none yet, so the state can be set before the
  // first show.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                      state, XCB_ATOM_ATOM, 32, 2, states);
  // xcb buffers requests; the flush sends this one now.
  xcb_flush(connection);
}

}  // namespace ombrisk
