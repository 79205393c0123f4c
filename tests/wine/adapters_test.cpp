// The smaller Windows adapters: the executable's path split into folder and base name, text
// between UTF-8 and UTF-16, the user's regional settings.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <windows.h>

#include "base/scoped_win32.h"
#include "base/wide_win32.h"
#include "persist/app_facts_win32.h"
#include "text/locale_win32.h"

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

}  // namespace
}  // namespace ombrisk
