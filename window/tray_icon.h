// The window's notification-icon record in the layout of NOTIFYICONDATA's first version: size
// 88, window, id 1, flags 7 (message + icon + tip), callback 512 (the window's mouse-move
// message), icon, and a 64-character tip field. The tip is written left-justified and the
// rest of the field filled with blanks; every text written ends with a NUL, and a text too
// long for the field is shortened so that the field still ends with one. And the balloon's
// texts as the shell takes them.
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

// The balloon's fields hold a title of at most 63 UTF-16 units and a text of at most 255, each
// with its NUL after it; the shell cuts what is longer wherever it falls, a date too.
inline constexpr std::size_t kBalloonTitleUnits = 63;
inline constexpr std::size_t kBalloonTextUnits = 255;

// A balloon's title or text in at most `units` UTF-16 units, without its NUL: the text with a
// no-break space after it (Wine draws the last letters of a text a pixel or two past the width
// it measured, and clips them there); a text too long for that is cut after its last whole
// word that leaves room for "…", so that no word (a date, an amount, a path) is shown in part.
// Only a first word longer than the whole field is cut inside, never between the halves of a
// surrogate pair.
std::u16string BalloonText(std::string_view utf8_text, std::size_t units);

}  // namespace ombrisk
