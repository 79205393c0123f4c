#include "persist/app_facts_linux.h"

#include <string>
#include <vector>

#include <QCoreApplication>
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
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
  // No /proc: Qt's own answer, from argv[0] and the search path.
  if (QCoreApplication::instance() != nullptr) {
    return QCoreApplication::applicationFilePath().toStdString();
  }
  return {};
}

}  // namespace

LinuxAppFacts::LinuxAppFacts() : path_(ExecutablePath()) {}

}  // namespace ombrisk
