// A registry of the test's own: for the life of the fixture, HKEY_CURRENT_USER of this process
// is a fresh empty key (RegOverridePredefKey), so the adapters write where the test can look
// and nothing of the prefix's own user hive is touched. The key is deleted afterwards.
#pragma once

#include <gtest/gtest.h>
#include <optional>
#include <string>

#include <windows.h>

#include "base/scoped_win32.h"

namespace ombrisk::testing {

class ScratchRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = L"Software\\OmbriskTests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount64());
    scratch_ = win32::CreateKey(HKEY_CURRENT_USER, path_.c_str(), KEY_ALL_ACCESS);
    ASSERT_NE(scratch_.Get(), nullptr);
    ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, scratch_.Get()), ERROR_SUCCESS);
  }

  void TearDown() override {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    scratch_.Reset();  // closed before its tree is deleted
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  }

  // A value as the registry holds it, read without the adapters: its type and its data.
  struct RawValue {
    DWORD type = 0;
    std::wstring data;  // the bytes as UTF-16, the terminating NUL included
  };
  static std::optional<RawValue> ReadRaw(const std::wstring& key, const std::wstring& name) {
    const win32::ScopedKey handle = win32::OpenKey(HKEY_CURRENT_USER, key.c_str(), KEY_QUERY_VALUE);
    if (!handle) return std::nullopt;
    RawValue value;
    DWORD bytes = 0;
    LSTATUS status =
        RegQueryValueExW(handle.Get(), name.c_str(), nullptr, &value.type, nullptr, &bytes);
    if (status == ERROR_SUCCESS) {
      value.data.resize(bytes / sizeof(wchar_t));
      status = RegQueryValueExW(handle.Get(), name.c_str(), nullptr, &value.type,
                                reinterpret_cast<BYTE*>(value.data.data()), &bytes);
    }
    if (status != ERROR_SUCCESS) return std::nullopt;
    return value;
  }

  static bool KeyExists(const std::wstring& key) {
    return static_cast<bool>(win32::OpenKey(HKEY_CURRENT_USER, key.c_str(), KEY_READ));
  }

 private:
  std::wstring path_;
  win32::ScopedKey scratch_;
};

}  // namespace ombrisk::testing
