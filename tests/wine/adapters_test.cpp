// The smaller Windows adapters: the executable's path split into folder and base name, text
// between UTF-8 and UTF-16, the mouse and tray messages in the form's terms, the user's
// regional settings, the command that opens the maker's site.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <windows.h>

#include "base/scoped_win32.h"
#include "base/wide_win32.h"
#include "persist/app_facts_win32.h"
#include "text/locale_win32.h"
#include "window/input_win32.h"
#include "window/web_site_win32.h"

namespace ombrisk {
namespace {

TEST(SplitModulePath, FolderAndBaseName) {
  struct Case {
    const wchar_t* path;
    std::string folder;
    std::string base_name;
  };
  const std::vector<Case> cases = {
      {L"C:\\Program Files\\Ombrisk\\Ombrisk.exe", "C:\\Program Files\\Ombrisk", "Ombrisk"},
      {L"C:\\Ombrisk.exe", "C:\\", "Ombrisk"},  // the root keeps its backslash
      {L"D:\\tools\\traffic.v2.bin", "D:\\tools", "traffic.v2"},
      {L"D:\\tools\\ombrisk", "D:\\tools", "ombrisk"},
      {L"C:\\Мои программы\\Счётчик.exe", "C:\\Мои программы", "Счётчик"},
      {L"\\\\server\\share\\Ombrisk.exe", "\\\\server\\share", "Ombrisk"},
  };
  for (const Case& c : cases) {
    const ModulePathParts parts = SplitModulePath(c.path);
    EXPECT_EQ(parts.folder, c.folder) << Utf8FromWide(c.path);
    EXPECT_EQ(parts.base_name, c.base_name) << Utf8FromWide(c.path);
  }
}

TEST(AppFactsWin32, TheRunningProgramsPathEndsInExe) {
  wchar_t module[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::string path = Utf8FromWide(std::wstring_view(module, length));
  const AppFactsWin32 facts;
  // This test program is wine_tests.exe: its own path is already the one to start at logon.
  EXPECT_EQ(facts.ProgramPath(), path);
  EXPECT_EQ(facts.Parts().base_name, "wine_tests");
  EXPECT_EQ(facts.Title(), "Ombrisk");
}

TEST(WideText, RoundTripsWithNulsAndCyrillic) {
  EXPECT_EQ(WideFromUtf8("Принято:"), L"Принято:");
  EXPECT_EQ(Utf8FromWide(L"Стоимость за сессию: 0 руб."), "Стоимость за сессию: 0 руб.");
  EXPECT_EQ(WideFromUtf8(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
  EXPECT_EQ(Utf8FromWide(std::wstring(L"\0", 1)), std::string("\0", 1));
  EXPECT_EQ(WideFromUtf8(""), L"");
}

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

// The user's own settings win over the locale's defaults; the test sets them the way Control
// Panel does (the prefix's locale is English) and puts the old ones back.
class UserLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = win32::OpenKey(HKEY_CURRENT_USER, L"Control Panel\\International",
                          KEY_QUERY_VALUE | KEY_SET_VALUE);
    ASSERT_NE(key_.Get(), nullptr);
    decimal_ = Get(L"sDecimal");
    short_date_ = Get(L"sShortDate");
    thousand_ = Get(L"sThousand");
  }
  void TearDown() override {
    Set(L"sDecimal", decimal_);
    Set(L"sShortDate", short_date_);
    Set(L"sThousand", thousand_);
  }
  std::wstring Get(const wchar_t* name) {
    wchar_t text[80] = {};
    DWORD bytes = sizeof text - sizeof(wchar_t);
    RegQueryValueExW(key_.Get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &bytes);
    return text;
  }
  void Set(const wchar_t* name, const std::wstring& value) {
    RegSetValueExW(key_.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  win32::ScopedKey key_;
  std::wstring decimal_;
  std::wstring short_date_;
  std::wstring thousand_;
};

TEST_F(UserLocale, DecimalSeparatorAndShortDateFormat) {
  Set(L"sDecimal", L",");
  Set(L"sShortDate", L"dd.MM.yyyy");
  Set(L"sThousand", L"\u00A0");
  // Read once: the system keeps what it has read for the rest of the process.
  const Locale russian = SystemLocaleWin32();
  EXPECT_EQ(russian.decimal_separator, ",");
  EXPECT_EQ(russian.short_date_format, "dd.MM.yyyy");
  EXPECT_EQ(russian.group_separator, "\xC2\xA0");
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
