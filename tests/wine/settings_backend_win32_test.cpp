#include "persist/settings_backend_win32.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "base/scoped_win32.h"
#include "tests/wine/scratch_registry.h"

namespace ombrisk {
namespace {

using testing::ScratchRegistry;

class SettingsBackendWin32Test : public ScratchRegistry {
 protected:
  // Constructed with the fixture, before SetUp redirects HKEY_CURRENT_USER: a key opened in its
  // constructor would lie outside the scratch key.
  SettingsBackendWin32 backend_;
};

TEST_F(SettingsBackendWin32Test, ValuesComeBackExactly) {
  // The phrase is 28 bytes in UTF-8, so the loop stops after 108 rounds at 3024 bytes.
  std::string long_text;
  while (long_text.size() < 3000) long_text += "Цена 1 Мб. 0123456789 ";
  struct Case {
    const char* name;
    std::string value;
  };
  // The last case passes its length of 3, as a string built from the bare literal would end at the
  // NUL.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"price", "0.0"},
      {"negative index", "-1"},
      {"cyrillic", "Выберете интерфейс"},
      {"blanks kept", "  1,5  "},
      {"long, above 2 KB", long_text},
      {"a NUL inside", std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(backend_.Write("Vellicor", "Config", c.name, c.value)) << c.name;
    EXPECT_EQ(backend_.Read("Vellicor", "Config", c.name), c.value) << c.name;
  }
}

TEST_F(SettingsBackendWin32Test, StoredAsRegSzUnderTheApplicationAndSection) {
  ASSERT_TRUE(backend_.Write("Vellicor", "FirstRun", "data", "13.12.2026"));
  const auto raw = ReadRaw(L"Software\\Vellicor\\FirstRun", L"data");
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ(raw->type, static_cast<DWORD>(REG_SZ));
  // Ten characters and the terminating NUL make 11, so the stored size has to include the
  // terminator.
  EXPECT_EQ(raw->data, std::wstring(L"13.12.2026\0", 11));
}

TEST_F(SettingsBackendWin32Test, AWriteReplacesTheValueBefore) {
  ASSERT_TRUE(backend_.Write("Vellicor", "Config", "interf1", "3"));
  ASSERT_TRUE(backend_.Write("Vellicor", "Config", "interf1", "0"));
  EXPECT_EQ(backend_.Read("Vellicor", "Config", "interf1"), "0");
}

TEST_F(SettingsBackendWin32Test, MissingApplicationSectionOrKeyReadsAsNothingAndCreatesNothing) {
  EXPECT_EQ(backend_.Read("Vellicor", "Config", "interf1"), std::nullopt);
  EXPECT_FALSE(KeyExists(L"Software\\Vellicor"));
  ASSERT_TRUE(backend_.Write("Vellicor", "Config", "AutoStart", "1"));
  EXPECT_EQ(backend_.Read("Vellicor", "Config", "interf1"), std::nullopt);
  EXPECT_EQ(backend_.Read("Vellicor", "FirstRun", "data"), std::nullopt);
  EXPECT_FALSE(KeyExists(L"Software\\Vellicor\\FirstRun"));
}

TEST_F(SettingsBackendWin32Test, AValueOfAnotherTypeIsNoText) {
  {
    // Written past the backend, and closed by the end of the block before the backend reads the
    // value.
    const win32::ScopedKey key =
        win32::CreateKey(HKEY_CURRENT_USER, L"Software\\Vellicor\\Config", KEY_SET_VALUE);
    ASSERT_NE(key.Get(), nullptr);
    const DWORD number = 1;
    RegSetValueExW(key.Get(), L"AutoStart", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                   sizeof number);
  }
  EXPECT_EQ(backend_.Read("Vellicor", "Config", "AutoStart"), std::nullopt);
}

// A value another program stored as REG_EXPAND_SZ (a hand edit in regedit may) is text as well:
// it reads as it was stored, like REG_SZ.
TEST_F(SettingsBackendWin32Test, AnExpandableTextIsText) {
  const std::vector<std::pair<std::wstring, std::string>> values = {
      {L"3", "3"}, {L"0,5", "0,5"}, {L"\u0440\u0443\u0431", "\u0440\u0443\u0431"}};
  for (const auto& [stored, read] : values) {
    {
      const win32::ScopedKey key =
          win32::CreateKey(HKEY_CURRENT_USER, L"Software\\Vellicor\\Config", KEY_SET_VALUE);
      ASSERT_NE(key.Get(), nullptr);
      ASSERT_EQ(RegSetValueExW(key.Get(), L"interf1", 0, REG_EXPAND_SZ,
                               reinterpret_cast<const BYTE*>(stored.c_str()),
                               static_cast<DWORD>((stored.size() + 1) * sizeof(wchar_t))),
                ERROR_SUCCESS);
    }
    EXPECT_EQ(backend_.Read("Vellicor", "Config", "interf1"), read) << read;
  }
}

}  // namespace
}  // namespace ombrisk
