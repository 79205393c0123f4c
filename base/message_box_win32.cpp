#include "base/message_box_win32.h"

#include <windows.h>

#include "base/wide_win32.h"

namespace ombrisk {

void MessageBoxWin32::Show(const std::string& text, const std::string& caption) {
  auto* owner = static_cast<HWND>(owner_ ? owner_() : nullptr);
  UINT style = MB_OK;
  // A hidden window owns no box: the box then disables every window of the program instead.
  if (owner == nullptr || IsWindowVisible(owner) == FALSE) {
    owner = nullptr;
    style |= MB_TASKMODAL;
  }
  MessageBoxW(owner, WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(), style);
}

}  // namespace ombrisk
