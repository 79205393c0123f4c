#include "base/message_box_win32.h"

#include <windows.h>

#include "base/wide_win32.h"

namespace ombrisk {

void MessageBoxWin32::Show(const std::string& text, const std::string& caption) {
  MessageBoxW(nullptr, WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(), MB_OK);
}

}  // namespace ombrisk
