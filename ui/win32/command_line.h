// The command line of the Windows program: --report, --help and --version are answered on the
// console it was started from (or the handle its output was redirected to), before any window
// is made, and the program ends with their status.
#pragma once

#include <optional>

namespace ombrisk::win32 {

// The exit status when the command line asked for something other than the window; nullopt
// when the window is to start.
std::optional<int> RunCommandLine();

}  // namespace ombrisk::win32
