// The Win32 front end's small helpers: the mouse and tray messages in the form's terms, the
// command that opens the maker's site, a window's text and a layout font at a dpi.
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "base/scoped_win32.h"
#include "base/wide_win32.h"
#include "ui/win32/gdi.h"
#include "ui/win32/input.h"
#include "ui/win32/web_site.h"

namespace ombrisk {
namespace {

TEST(MouseInput, ButtonAndShiftStatesFromTheKeyStateWord) {
  struct Case {
    std::uintptr_t key_state;
    int button;
  };
  const std::vector<Case> cases = {
      {0, 0},
      {MK_LBUTTON, 1},
      {MK_RBUTTON, 2},
      {MK_MBUTTON, 4},
      {MK_LBUTTON | MK_RBUTTON, 3},
      {MK_LBUTTON | MK_SHIFT | MK_CONTROL, 1},
      {MK_XBUTTON1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ButtonState(c.key_state), c.button) << c.key_state;
  EXPECT_EQ(ShiftState(MK_SHIFT, false), 1);
  EXPECT_EQ(ShiftState(MK_CONTROL, true), 6);
  EXPECT_EQ(ShiftState(MK_LBUTTON, false), 0);
}

TEST(TrayCallback, DecodesTheMouseMessageItCarries) {
  struct Case {
    std::intptr_t lparam;
    std::optional<TrayEvent> event;
  };
  const std::vector<Case> cases = {
      {WM_LBUTTONUP, TrayEvent::kLeftClick},  {WM_LBUTTONDBLCLK, TrayEvent::kLeftDoubleClick},
      {WM_RBUTTONUP, TrayEvent::kRightClick}, {WM_MOUSEMOVE, TrayEvent::kPointerMoved},
      {WM_LBUTTONDOWN, std::nullopt},         {WM_RBUTTONDOWN, std::nullopt},
      {WM_MBUTTONUP, std::nullopt},           {WM_RBUTTONDBLCLK, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeTrayCallback(c.lparam), c.event) << c.lparam;
  EXPECT_EQ(kTrayCallbackMessage, static_cast<unsigned>(WM_APP + 1));
}

// The site opens in the Windows folder's own explorer.exe, named in full, so that no
// explorer.exe lying in the program's folder or the current folder is started instead.
TEST(ExplorerLaunch, NamesTheWindowsFoldersExplorerAndKeepsTheCommandLine) {
  std::wstring windows(MAX_PATH, L'\0');
  windows.resize(GetWindowsDirectoryW(windows.data(), MAX_PATH));
  ASSERT_FALSE(windows.empty());

  const ExplorerLaunch launch = ExplorerLaunchFor("http://www.vellicor.ru");
  EXPECT_EQ(launch.application, windows + L"\\explorer.exe");
  EXPECT_EQ(launch.command_line, L"explorer  http://www.vellicor.ru");
  // A full path: a drive, a colon, a backslash; and the file is there.
  ASSERT_GE(launch.application.size(), 3U);
  EXPECT_EQ(launch.application.substr(1, 2), L":\\");
  EXPECT_NE(GetFileAttributesW(launch.application.c_str()), INVALID_FILE_ATTRIBUTES);
}

// A window's text in full, however long, in UTF-16 and in UTF-8; none for a window without.
TEST(WindowText, ReadsTheWholeTextOfAWindow) {
  const std::vector<std::wstring> texts{L"", L"OK", L"Тариф и расходы",
                                        std::wstring(1000, L'ж') + L"!", L"\U0001F600 surrogates"};
  for (const std::wstring& text : texts) {
    win32::ScopedWindow window(CreateWindowExW(0, L"STATIC", text.c_str(), WS_POPUP, 0, 0, 10, 10,
                                               nullptr, nullptr, GetModuleHandleW(nullptr),
                                               nullptr));
    ASSERT_NE(window.Get(), nullptr);
    EXPECT_EQ(win32::WindowTextW(window.Get()), text) << text.size();
  }
  win32::ScopedWindow window(CreateWindowExW(0, L"STATIC", L"Отмена", WS_POPUP, 0, 0, 10, 10,
                                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
  ASSERT_NE(window.Get(), nullptr);
  EXPECT_EQ(win32::WindowText(window.Get()), "Отмена");
  EXPECT_EQ(win32::WindowTextW(nullptr), L"");
}

// A layout font at a dpi: its points as a character height in pixels (points * dpi / 72,
// rounded), its weight, character set and face.
TEST(MakeFont, TakesThePointsAtTheDpi) {
  struct Case {
    layout::Font font;
    double dpi;
    LONG height;
    LONG weight;
  };
  const std::vector<Case> cases{
      {win32::kDialogFont, 96, -11, FW_NORMAL},          // 10.67
      {win32::kDialogFont, 144, -16, FW_NORMAL},         // 16
      {{"Arial", 8.25, true, 204}, 96, -11, FW_BOLD},    // 11
      {{"Tahoma", 9.75, true, 204}, 96, -13, FW_BOLD},   // 13
      {{"Tahoma", 9.75, true, 204}, 120, -16, FW_BOLD},  // 16.25
  };
  for (const Case& c : cases) {
    const win32::ScopedFont font = win32::MakeFont(c.font, c.dpi);
    ASSERT_NE(font.Get(), nullptr);
    LOGFONTW described{};
    ASSERT_EQ(GetObjectW(font.Get(), sizeof described, &described),
              static_cast<int>(sizeof described));
    EXPECT_EQ(described.lfHeight, c.height)
        << c.font.face << " " << c.font.points << " at " << c.dpi;
    EXPECT_EQ(described.lfWeight, c.weight);
    EXPECT_EQ(described.lfCharSet, static_cast<BYTE>(c.font.charset));
    EXPECT_EQ(Utf8FromWide(described.lfFaceName), std::string(c.font.face));
  }
}

}  // namespace
}  // namespace ombrisk
