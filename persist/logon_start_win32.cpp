#include "persist/logon_start_win32.h"

#include <windows.h>

#include "base/wide_win32.h"

namespace ombrisk {
namespace {

// KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY |
// KEY_CREATE_LINK
constexpr REGSAM kRunKeyAccess = 0x3F;

HKEY OpenRunKey() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, kRunKeyAccess, &key) != ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

}  // namespace

void LogonStartWin32::Write(const std::string& title, const std::string& program_path) {
  HKEY key = OpenRunKey();
  if (key == nullptr) return;
  const std::wstring data = L"\"" + WideFromUtf8(program_path) + L"\"";
  RegSetValueExW(key, WideFromUtf8(title).c_str(), 0, REG_SZ,
                 reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

void LogonStartWin32::Delete(const std::string& title) {
  HKEY key = OpenRunKey();
  if (key == nullptr) return;
  RegDeleteValueW(key, WideFromUtf8(title).c_str());
  RegCloseKey(key);
}

}  // namespace ombrisk
