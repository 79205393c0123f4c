/*
 * Each call opens the Run key anew and addresses the value by title alone, so Delete removes what
 * Write stored only when given the same title.
 */
#include "persist/logon_start_win32.h"

#include <windows.h>

#include "base/scoped_win32.h"
#include "base/wide_win32.h"

namespace ombrisk {
namespace {

// KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY |
// KEY_CREATE_LINK
constexpr REGSAM kRunKeyAccess = 0x3F;

// Opened, never created: a missing Run key stays missing.
win32::ScopedKey OpenRunKey() { return win32::OpenKey(HKEY_CURRENT_USER, kRunKey, kRunKeyAccess); }

}  // namespace

void LogonStartWin32::Write(const std::string& title, const std::string& program_path) {
  const win32::ScopedKey key = OpenRunKey();
  if (!key) return;
  const std::wstring data = L"\"" + WideFromUtf8(program_path) + L"\"";
  // The size is in bytes and counts the terminating null: a 10-character path plus two quotes and
  // the null makes 13 wide characters, 26 bytes.
  RegSetValueExW(key.Get(), WideFromUtf8(title).c_str(), 0, REG_SZ,
                 reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

void LogonStartWin32::Delete(const std::string& title) {
  const win32::ScopedKey key = OpenRunKey();
  if (!key) return;
  // Deleting an absent value just returns an error code, dropped here.
  RegDeleteValueW(key.Get(), WideFromUtf8(title).c_str());
}

}  // namespace ombrisk
