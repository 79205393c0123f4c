// Starting at logon on Windows: the value named by the application title under the current
// user's Run key. The key is opened, never created; no result is examined, so a missing key
// or a refused access leaves things as they are and the program runs on.
#pragma once

#include "persist/logon_start.h"

namespace ombrisk {

// The key all Run values live under, below HKEY_CURRENT_USER.
inline constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class LogonStartWin32 final : public LogonStart {
 public:
  // Writes the path in double quotes: unquoted, a path with blanks in it would be split by
  // the shell at the first blank when the value is run at logon.
  void Write(const std::string& title, const std::string& program_path) override;
  void Delete(const std::string& title) override;
};

}  // namespace ombrisk
