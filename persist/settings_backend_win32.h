// The settings store's backend on Windows: the registry, one key per section under
// HKEY_CURRENT_USER\Software\<application>\<section>, each setting a REG_SZ value. Names and
// values go through the W calls, so any text round-trips exactly (empty, Cyrillic, long).
#pragma once

#include "persist/settings_backend.h"

namespace ombrisk {

class SettingsBackendWin32 final : public SettingsBackend {
 public:
  std::optional<std::string> Read(const std::string& app, const std::string& section,
                                  const std::string& key) override;
  bool Write(const std::string& app, const std::string& section, const std::string& key,
             const std::string& value) override;
};

}  // namespace ombrisk
