// Facts about the running program: its title and where it lives. ProgramPath is the full path
// that starts it at logon, by the platform's rule (WindowsProgramPath on Windows, the
// executable's absolute path on Linux).
#pragma once

#include <string>

#include "base/app_title.h"

namespace ombrisk {

class AppFacts {
 public:
  virtual ~AppFacts() = default;
  virtual std::string Title() const { return kAppTitle; }
  virtual std::string ProgramPath() const = 0;
};

// Folder + "\" (left out when the folder already ends with "\", the root of a drive) + base
// name + ".exe", whatever the real extension.
std::string WindowsProgramPath(const std::string& folder, const std::string& base_name);

}  // namespace ombrisk
