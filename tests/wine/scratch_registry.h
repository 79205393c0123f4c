// A registry of the test's own: for the life of the fixture, HKEY_CURRENT_USER of this process
// is a fresh empty key (RegOverridePredefKey), so the adapters write where the test can look
// and nothing of the prefix's own user hive is touched. The key is deleted afterwards.
#pragma once

#include <gtest/gtest.h>
#include <optional>
#include <string>

#include <windows.h>

namespace ombrisk::testing {

class ScratchRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = L"Software\\OmbriskTests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount64());
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &scratch_, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, scratch_), ERROR_SUCCESS);
  }

  void TearDown() override {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    if (scratch_ != nullptr) RegCloseKey(scratch_);
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  }

  // A value as the registry holds it, read without the adapters: its type and its data.
  struct RawValue {
    DWORD type = 0;
    std::wstring data;  // the bytes as UTF-16, the terminating NUL included
  };
  static std::optional<RawValue> ReadRaw(const std::wstring& key, const std::wstring& name) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &handle) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    RawValue value;
    DWORD bytes = 0;
    LSTATUS status = RegQueryValueExW(handle, name.c_str(), nullptr, &value.type, nullptr, &bytes);
    if (status == ERROR_SUCCESS) {
      value.data.resize(bytes / sizeof(wchar_t));
      status = RegQueryValueExW(handle, name.c_str(), nullptr, &value.type,
                                reinterpret_cast<BYTE*>(value.data.data()), &bytes);
    }
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return value;
  }

  static bool KeyExists(const std::wstring& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(handle);
    return true;
  }

 private:
  std::wstring path_;
  HKEY scratch_ = nullptr;
};

}  // namespace ombrisk::testing
