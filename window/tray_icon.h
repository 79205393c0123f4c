// The window's notification-icon record in the layout of NOTIFYICONDATA's first version: size
// 88, window, id 1, flags 7 (message + icon + tip), callback 512 (the window's mouse-move
// message), icon, and a 64-character tip field. The tip is written left-justified and the
// rest of the field filled with blanks; every text written ends with a NUL, and a text too
// long for the field is shortened so that the field still ends with one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ombrisk {

struct TrayIcon {
  static constexpr std::size_t kTipLength = 64;

  std::uint32_t cbSize = 88;
  std::uintptr_t hWnd = 0;
  std::uint32_t uID = 1;
  std::uint32_t uFlags = 7;
  std::uint32_t uCallbackMessage = 512;
  std::uintptr_t hIcon = 0;
  std::array<char16_t, kTipLength> szTip{};

  // The window the icon belongs to and the picture it shows, both set once when it is added.
  void SetOwner(std::uintptr_t window, std::uintptr_t icon) {
    hWnd = window;
    hIcon = icon;
  }

  // Stores the text (its callers end it with a NUL) left-justified, blanks after. A text that
  // does not fit, or that lacks its NUL, is cut to 63 characters and ended with a NUL.
  void SetTip(std::string_view utf8_text);
  // The tip as the shell shows it: the field up to its first NUL, as UTF-8.
  std::string Tip() const;
};

}  // namespace ombrisk
