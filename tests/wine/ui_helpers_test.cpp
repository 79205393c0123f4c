// The Win32 front end's small helpers: the mouse and tray messages in the form's terms, the
// command that opens the maker's site.
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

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

}  // namespace
}  // namespace ombrisk
