// The window's mouse input in the form's terms: the button and shift states of a mouse
// message's key-state word, and the tray icon's callback decoded into what the user did.
#pragma once

#include <cstdint>
#include <optional>

#include "window/hosts.h"

namespace ombrisk {

// The private message the shell sends the window for its tray icon. A message of our own, not
// the window's mouse-move message: that way a notification can never be taken for a movement
// of the pointer over the window, and the mouse message it carries can be read.
inline constexpr unsigned kTrayCallbackMessage = 0x8000 + 1;  // WM_APP + 1

// 1 left, 2 right, 4 middle, added when several are down (MK_LBUTTON, MK_RBUTTON, MK_MBUTTON).
int ButtonState(std::uintptr_t key_state);
// 1 Shift, 2 Ctrl, 4 Alt.
int ShiftState(std::uintptr_t key_state, bool alt_down);
// The mouse message in the low word of the callback's second parameter; nothing for the
// messages the form does not act on (presses, the middle button...).
std::optional<TrayEvent> DecodeTrayCallback(std::intptr_t lparam);

}  // namespace ombrisk
