// Starting at logon: write or delete the per-user start entry named by the application title.
// Windows keeps it as a value of the Run key, Linux as an XDG autostart desktop entry; each
// platform quotes the program path by its own rules when it writes it. Failures are not
// reported to the caller: the program runs on whether or not the entry could be changed, and
// deleting a missing entry is no error.
#pragma once

#include <string>

namespace ombrisk {

class LogonStart {
 public:
  virtual ~LogonStart() = default;
  // program_path: the unquoted full path of the program.
  virtual void Write(const std::string& title, const std::string& program_path) = 0;
  virtual void Delete(const std::string& title) = 0;
};

}  // namespace ombrisk
