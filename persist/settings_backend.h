// Where per-user settings live: text values addressed by application, section and key.
// Backends: in memory (tests), QSettings INI files on Linux, the registry on Windows.
// A backend never throws out of Read; Write reports success so the store can say when a value
// could not be kept.
#pragma once

#include <optional>
#include <string>

namespace ombrisk {

class SettingsBackend {
 public:
  virtual ~SettingsBackend() = default;
  // The stored value, or nothing when the application, section or key does not exist.
  virtual std::optional<std::string> Read(const std::string& app, const std::string& section,
                                          const std::string& key) = 0;
  // Stores the value (creating what is needed); false when it could not be kept.
  virtual bool Write(const std::string& app, const std::string& section, const std::string& key,
                     const std::string& value) = 0;
};

}  // namespace ombrisk
