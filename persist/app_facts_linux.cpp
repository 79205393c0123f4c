#include "persist/app_facts_linux.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/auxv.h>
#include <unistd.h>

namespace ombrisk {
namespace {

std::string ExecutablePath() {
  // /proc/self/exe names the file the kernel started, symbolic links resolved.
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) break;
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return {buffer.data(), static_cast<std::size_t>(length)};
    }
    buffer.resize(buffer.size() * 2);
  }
  // No /proc: the file name the program was started by (execve's, so a name found on the
  // search path is already the full one), made absolute.
  // The auxiliary vector holds the address as a number.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  const auto* started_as = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  char resolved[PATH_MAX];
  if (started_as != nullptr && realpath(started_as, resolved) != nullptr) return resolved;
  return {};
}

}  // namespace

AppFactsLinux::AppFactsLinux() : path_(ExecutablePath()) {}

}  // namespace ombrisk
