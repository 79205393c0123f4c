// Whether a test may make network and mount namespaces: as root with CAP_SYS_ADMIN among the
// effective capabilities. Without them (an ordinary user, root in a default container) such a
// test skips, saying why; with them, a namespace, link or mount it cannot make is a failure.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace ombrisk::testing {

// Empty when namespaces may be made; else why not.
inline std::string WhyNoNamespaces() {
  if (::geteuid() != 0) return "needs root for network and mount namespaces";
  constexpr int kCapSysAdmin = 21;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("CapEff:", 0) != 0) continue;
    std::istringstream fields(line.substr(7));
    unsigned long long caps = 0;
    if (!(fields >> std::hex >> caps)) break;
    if ((caps >> kCapSysAdmin & 1U) != 0) return "";
    std::ostringstream shown;
    shown << std::hex << caps;
    return "root without CAP_SYS_ADMIN (effective capabilities " + shown.str() + "): no namespaces";
  }
  return "no effective capabilities in /proc/self/status";
}

}  // namespace ombrisk::testing
