// The command line of the Linux program: --report, --help and --version are answered on the
// terminal, before any window or tray is made, and the program ends with their status.
#pragma once

#include <optional>

namespace ombrisk {

// The exit status when the command line asked for something other than the window; nullopt
// when the window is to start (the arguments are the toolkit's, or there are none).
std::optional<int> RunCommandLine(int argc, char** argv);

}  // namespace ombrisk
