// The kill test's driver: the settings store on the real Linux backend, writing the known
// sequence (kill_sequence.h) as fast as it can until it is killed.
//   kill_driver write <config home> <first write number>   prints each write's number once
//                                                            WriteSetting has returned
//   kill_driver dump <config home>                          prints "key<TAB>value" per key,
//                                                            the value in hex, or "-" if missing
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "persist/settings_backend_qt.h"
#include "persist/settings_store.h"
#include "tests/soak/kill_sequence.h"

namespace {

using ombrisk::testing::kill::kKeys;
using ombrisk::testing::kill::ValueFor;

// Straight to the pipe, unbuffered: a number printed is a write that returned.
void Acknowledge(std::int64_t w) {
  const std::string line = std::to_string(w) + "\n";
  if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) std::_Exit(3);
}

int Write(const std::string& home, std::int64_t first) {
  ombrisk::SettingsBackendQt backend(home);
  ombrisk::SettingsStore store(backend, [](const std::string& message) {
    std::fprintf(stderr, "kill_driver: %s\n", message.c_str());
    std::_Exit(2);
  });
  for (std::int64_t w = first;; ++w) {
    store.WriteSetting("Vellicor", "Config", std::string(kKeys[static_cast<std::size_t>(w % 3)]),
                       ValueFor(w));
    Acknowledge(w);
  }
}

int Dump(const std::string& home) {
  ombrisk::SettingsBackendQt backend(home);
  for (std::string_view key : kKeys) {
    const auto value = backend.Read("Vellicor", "Config", std::string(key));
    std::printf("%s\t", std::string(key).c_str());
    if (!value) {
      std::printf("-");
    } else {
      for (unsigned char c : *value) std::printf("%02x", c);
    }
    std::printf("\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "write") {
    return Write(argv[2], std::strtoll(argv[3], nullptr, 10));
  }
  if (argc == 3 && std::string(argv[1]) == "dump") return Dump(argv[2]);
  std::fprintf(stderr, "usage: kill_driver write HOME FIRST | dump HOME\n");
  return 64;
}
