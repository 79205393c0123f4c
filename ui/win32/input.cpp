/*
 * Translates Win32 mouse flags and tray messages into the form's own values, keeping no state.
 */
#include "ui/win32/input.h"

#include <windows.h>

namespace ombrisk {

static_assert(kTrayCallbackMessage == WM_APP + 1);

// Mapped flag by flag because MK_MBUTTON is 0x10: left and middle together, 0x11, give 5.
int ButtonState(std::uintptr_t key_state) {
  return ((key_state & MK_LBUTTON) != 0 ? 1 : 0) | ((key_state & MK_RBUTTON) != 0 ? 2 : 0) |
         ((key_state & MK_MBUTTON) != 0 ? 4 : 0);
}

// Alt has no MK_ flag, so the caller supplies it.
int ShiftState(std::uintptr_t key_state, bool alt_down) {
  return ((key_state & MK_SHIFT) != 0 ? 1 : 0) | ((key_state & MK_CONTROL) != 0 ? 2 : 0) |
         (alt_down ? 4 : 0);
}

std::optional<TrayEvent> DecodeTrayCallback(std::intptr_t lparam) {
  switch (static_cast<unsigned>(lparam) & 0xFFFFU) {
    // Clicks count on release, so a press alone yields nothing.
    case WM_LBUTTONUP:
      return TrayEvent::kLeftClick;
    case WM_LBUTTONDBLCLK:
      return TrayEvent::kLeftDoubleClick;
    case WM_RBUTTONUP:
      return TrayEvent::kRightClick;
    case WM_MOUSEMOVE:
      return TrayEvent::kPointerMoved;
    default:
      return std::nullopt;
  }
}

}  // namespace ombrisk
