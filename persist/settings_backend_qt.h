// The Linux settings backend: QSettings in INI form, one file per application at
// <config>/<app>/<app>.conf, where <config> is $XDG_CONFIG_HOME when it is set to an absolute
// path and ~/.config otherwise ("Vellicor" lives in ~/.config/Vellicor/Vellicor.conf, sections
// as [Config] and [FirstRun] groups). Every write is on the disk before Write returns: QSettings
// replaces the file through a temporary one and a rename, and the folder is synced after it.
// The file's name is never followed: a link, a FIFO or a device in its place reads as no file
// (without waiting on a FIFO) and is replaced by a regular file at the next write, so what a
// link points to is neither read nor written. The folder and the file are private to the user:
// new ones are made 0700 and 0600, and rights a group or others hold are taken away at each
// write. Reading creates nothing.
#pragma once

#include <optional>
#include <string>

#include "persist/settings_backend.h"

namespace ombrisk {

class SettingsBackendQt : public SettingsBackend {
 public:
  // Takes the configuration folder from the environment now.
  SettingsBackendQt();
  // Keeps the files under `config_home` instead (an absolute folder).
  explicit SettingsBackendQt(std::string config_home);

  std::optional<std::string> Read(const std::string& app, const std::string& section,
                                  const std::string& key) override;
  bool Write(const std::string& app, const std::string& section, const std::string& key,
             const std::string& value) override;

  // The file that holds `app`'s settings (empty for a name that is no plain file name).
  std::string FilePath(const std::string& app) const;

 private:
  std::string config_home_;
};

}  // namespace ombrisk
