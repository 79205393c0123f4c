// Starting at logon on a Linux desktop: an XDG autostart entry, <config>/autostart/<title>.desktop,
// where <config> is $XDG_CONFIG_HOME when it is set to an absolute path and ~/.config otherwise.
// The entry starts the program by its absolute path, quoted by the Desktop Entry rules so that
// any path (blanks, quotes, $, backticks, backslashes, %) comes back unchanged. The file is
// replaced atomically (a temporary file, synced, then renamed), so a crash leaves the old entry
// or the new one, never half of one; an entry that already says the same is left as it is.
// Deleting a missing entry is no error.
#pragma once

#include <string>

#include "persist/logon_start.h"

namespace ombrisk {

// The Exec value that runs `program_path` with no arguments, as it stands in the file: the
// path in double quotes with ", `, $ and \ escaped by a backslash and % doubled, then every
// backslash doubled again for the string value the key holds.
std::string DesktopExecValue(const std::string& program_path);

class LogonStartLinux final : public LogonStart {
 public:
  // Takes the configuration folder from the environment at each call.
  LogonStartLinux() = default;
  // Keeps the entries under `config_home`/autostart instead (an absolute folder).
  explicit LogonStartLinux(std::string config_home) : config_home_(std::move(config_home)) {}

  void Write(const std::string& title, const std::string& program_path) override;
  void Delete(const std::string& title) override;

  // Where the entry for `title` lives.
  std::string EntryPath(const std::string& title) const;

 private:
  std::string ConfigHome() const;

  std::string config_home_;
};

}  // namespace ombrisk
