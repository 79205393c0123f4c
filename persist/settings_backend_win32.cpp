/*
 * Keeps settings as registry strings, with UTF-8 on the caller's side and UTF-16 in the registry.
 * Read and Write get their key path from the same SectionPath, so one finds what the other stored.
 * Write adds a closing NUL and Read takes one off again. Failures come back as nullopt or false,
 * which SettingsStore turns into the default text or a report.
 */
#include "persist/settings_backend_win32.h"

#include <cstring>
#include <vector>

#include <windows.h>

#include "base/scoped_win32.h"
#include "base/wide_win32.h"

namespace ombrisk {
namespace {

std::wstring SectionPath(const std::string& app, const std::string& section) {
  return L"Software\\" + WideFromUtf8(app) + L"\\" + WideFromUtf8(section);
}

}  // namespace

std::optional<std::string> SettingsBackendWin32::Read(const std::string& app,
                                                      const std::string& section,
                                                      const std::string& key) {
  const win32::ScopedKey handle =
      win32::OpenKey(HKEY_CURRENT_USER, SectionPath(app, section).c_str(), KEY_QUERY_VALUE);
  if (!handle) return std::nullopt;
  const std::wstring name = WideFromUtf8(key);
  // The value may change between the size query and the read; ask again until it fits.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(handle.Get(), name.c_str(), nullptr, &type, nullptr, &bytes) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    // An expandable string is returned as stored, its %NAME% references left unexpanded; numbers
    // and binary data count as no value.
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    // The spare character keeps the buffer non-empty for a zero-byte value: given a null data
    // pointer, the call would only report the size.
    std::vector<BYTE> data(bytes + sizeof(wchar_t));
    // Goes in as the room on offer and comes back as the bytes stored, so each attempt sets it
    // anew.
    DWORD got = bytes;
    const LSTATUS status =
        RegQueryValueExW(handle.Get(), name.c_str(), nullptr, &type, data.data(), &got);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) return std::nullopt;
    // Rounds down to whole characters: 8 bytes give 4, and an odd ninth byte is dropped.
    std::wstring text(got / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    // REG_SZ data ends with the NUL that was written with it; only that one is dropped, so
    // NULs inside a value survive.
    if (!text.empty() && text.back() == L'\0') text.pop_back();
    return Utf8FromWide(text);
  }
  // The value outgrew its buffer on all four attempts, so it reads as absent.
  return std::nullopt;
}

bool SettingsBackendWin32::Write(const std::string& app, const std::string& section,
                                 const std::string& key, const std::string& value) {
  const win32::ScopedKey handle =
      win32::CreateKey(HKEY_CURRENT_USER, SectionPath(app, section).c_str(), KEY_SET_VALUE);
  if (!handle) return false;
  const std::wstring data = WideFromUtf8(value);
  const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));  // with its NUL
  return RegSetValueExW(handle.Get(), WideFromUtf8(key).c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(data.c_str()), bytes) == ERROR_SUCCESS;
}

}  // namespace ombrisk
