/*
 * Checks how a program's path is written to and deleted from the current user's Run key. Values
 * are read back raw, so type, quotes and terminator are all compared. Tests that expect a stored
 * value create the key first, because writing alone leaves a missing key missing.
 */
#include "persist/logon_start_win32.h"

#include <gtest/gtest.h>
#include <string>

#include "base/scoped_win32.h"
#include "tests/wine/scratch_registry.h"

namespace ombrisk {
namespace {

using testing::ScratchRegistry;

class LogonStartWin32Test : public ScratchRegistry {
 protected:
  // Must run before any Write whose value is to be read back.
  void CreateRunKey() {
    ASSERT_NE(win32::CreateKey(HKEY_CURRENT_USER, kRunKey, KEY_ALL_ACCESS).Get(), nullptr);
  }
  LogonStartWin32 logon_start_;
};

TEST_F(LogonStartWin32Test, WritesTheQuotedPathThenDeletesIt) {
  CreateRunKey();
  logon_start_.Write("Ombrisk", "C:\\Program Files\\Мой трафик\\Ombrisk.exe");
  const auto raw = ReadRaw(kRunKey, L"Ombrisk");
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ(raw->type, static_cast<DWORD>(REG_SZ));
  // Quoted, so that the blanks in the folder do not split the command at logon.
  EXPECT_EQ(raw->data, std::wstring(L"\"C:\\Program Files\\Мой трафик\\Ombrisk.exe\"\0", 42));

  logon_start_.Delete("Ombrisk");
  EXPECT_FALSE(ReadRaw(kRunKey, L"Ombrisk").has_value());
  EXPECT_TRUE(KeyExists(kRunKey));
}

TEST_F(LogonStartWin32Test, AWriteReplacesAnEarlierPath) {
  CreateRunKey();
  logon_start_.Write("Ombrisk", "C:\\Old\\Ombrisk.exe");
  logon_start_.Write("Ombrisk", "D:\\Ombrisk.exe");
  const auto raw = ReadRaw(kRunKey, L"Ombrisk");
  ASSERT_TRUE(raw.has_value());
  // The explicit length keeps the terminating NUL in the comparison: 14 path characters, two
  // quotes and the NUL make 17.
  EXPECT_EQ(raw->data, std::wstring(L"\"D:\\Ombrisk.exe\"\0", 17));
}

TEST_F(LogonStartWin32Test, DeletingAMissingValueLeavesOtherValuesAlone) {
  CreateRunKey();
  logon_start_.Write("Other", "C:\\Other.exe");
  logon_start_.Delete("Ombrisk");
  EXPECT_TRUE(ReadRaw(kRunKey, L"Other").has_value());
}

TEST_F(LogonStartWin32Test, AMissingRunKeyIsNeverCreated) {
  logon_start_.Write("Ombrisk", "C:\\Ombrisk.exe");
  logon_start_.Delete("Ombrisk");
  EXPECT_FALSE(KeyExists(kRunKey));
  // The parent is checked too, since creating a nested key could leave intermediate ones behind.
  EXPECT_FALSE(KeyExists(L"Software\\Microsoft\\Windows\\CurrentVersion"));
}

}  // namespace
}  // namespace ombrisk
