/*
 * Looks up the window manager's atoms by name over Qt's own xcb connection, then sets or clears
 * the two skip marks by one of two routes, chosen by whether the window is visible. Either route
 * only queues a request, which the flush at the end sends.
 */
#include "ui/qt/x11_window.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

namespace ombrisk {
namespace {

// Blocks for the server's reply, one round trip per name. The 0 (only_if_exists) has an unknown
// name created, so XCB_ATOM_NONE here means that the request failed.
xcb_atom_t Intern(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  // xcb allocates the reply with malloc and leaves it to the caller to free.
  std::free(reply);
  return atom;
}

}  // namespace

void MarkSkipTaskbar(QWidget& window, bool skip) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return;
  const xcb_atom_t state = Intern(connection, "_NET_WM_STATE");
  const xcb_atom_t marks[] = {Intern(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                              Intern(connection, "_NET_WM_STATE_SKIP_PAGER")};
  if (state == XCB_ATOM_NONE || marks[0] == XCB_ATOM_NONE || marks[1] == XCB_ATOM_NONE) return;
  // winId() creates the native window if there is none yet, so a window never shown can be marked
  // too.
  const auto id = static_cast<xcb_window_t>(window.winId());

  if (window.isVisible()) {
    // Mapped (minimised included): the window manager owns the state and changes it on request.
    constexpr std::uint32_t kRemove = 0;
    constexpr std::uint32_t kAdd = 1;
    constexpr std::uint32_t kFromApplication = 1;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = state;
    message.data.data32[0] = skip ? kAdd : kRemove;
    // One message can carry two atoms, so both marks change in a single request.
    message.data.data32[1] = marks[0];
    message.data.data32[2] = marks[1];
    message.data.data32[3] = kFromApplication;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
  } else {
    // Unmapped: the property is the window's own, and only the mark is in it.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        skip ? 2 : 0, marks);
  }
  // xcb buffers requests: unflushed, the change could wait until something else flushes this
  // connection.
  xcb_flush(connection);
}

}  // namespace ombrisk
