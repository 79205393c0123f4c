/*
 * Gives layout fonts their pixel size from the screen's dpi, and reads window text as UTF-16
 * first, converting it for callers that want UTF-8.
 */
#include "ui/win32/gdi.h"

#include <cmath>

#include "base/wide_win32.h"

namespace ombrisk::win32 {

double ScreenDpi() {
  const int dpi = GetDeviceCaps(WindowDc(nullptr).Get(), LOGPIXELSX);
  return dpi > 0 ? dpi : 96.0;
}

// For example, 8 points at 96 dpi is 10.67 pixels, rounded to a height of -11.
ScopedFont MakeFont(const layout::Font& font, double dpi) {
  // A negative height asks for the characters' height without the leading: the point size.
  const int height = -static_cast<int>(std::lround(font.points * dpi / 72.0));
  return ScopedFont(CreateFontW(height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                                FALSE, static_cast<DWORD>(font.charset), OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                                WideFromUtf8(font.face).c_str()));
}

// The extra character holds the terminating null; the resize then cuts the buffer to what was
// copied, leaving an empty string on failure.
std::wstring WindowTextW(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

std::string WindowText(HWND hwnd) { return Utf8FromWide(WindowTextW(hwnd)); }

}  // namespace ombrisk::win32
