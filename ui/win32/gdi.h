// The Win32 front end's drawing helpers, written once for the window and the plan's dialog: the
// screen's dpi, the dialog font, a layout font at a dpi and a window's text.
#pragma once

#include <string>

#include <windows.h>

#include "base/scoped_win32.h"
#include "window/layout.h"

namespace ombrisk::win32 {

// The default dialog font, 8 pt sans serif. The system's dialog face has the Cyrillic glyphs;
// asking for the Cyrillic character set on top of it can trade it for another face.
inline constexpr layout::Font kDialogFont{"MS Shell Dlg", 8.0, false, DEFAULT_CHARSET};

// The screen's dots per inch across; 96 where the screen does not say.
double ScreenDpi();

// A font of the layout's at that dpi, sans serif where its face is missing.
ScopedFont MakeFont(const layout::Font& font, double dpi);

// The window's text (a control's caption or contents) in full, and in UTF-8.
std::wstring WindowTextW(HWND hwnd);
std::string WindowText(HWND hwnd);

}  // namespace ombrisk::win32
