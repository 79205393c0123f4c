// Per-user text settings: ReadSetting returns the stored text or the default, WriteSetting
// stores a text. Nothing is cached: each read asks the backend anew.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "persist/settings.h"
#include "persist/settings_backend.h"

namespace ombrisk {

class SettingsStore {
 public:
  // Called with a one-line message when a write could not be kept; by default a line on
  // standard error. The program goes on either way.
  using WriteFailureReporter = std::function<void(const std::string&)>;

  explicit SettingsStore(SettingsBackend& backend, WriteFailureReporter on_failure = {});

  std::string ReadSetting(const std::string& app, const std::string& section,
                          const std::string& key, std::string_view default_text) const;
  // A default given as a number reads as its decimal text (0 reads as "0").
  std::string ReadSetting(const std::string& app, const std::string& section,
                          const std::string& key, int default_number) const;
  void WriteSetting(const std::string& app, const std::string& section, const std::string& key,
                    const std::string& value);

  // One of the program's own settings (persist/settings.h and the plan's), under its name.
  std::string Read(const settings::Setting& setting) const;
  void Write(const settings::Setting& setting, const std::string& value);

 private:
  SettingsBackend& backend_;
  WriteFailureReporter on_failure_;
};

}  // namespace ombrisk
