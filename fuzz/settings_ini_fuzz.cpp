// Fuzzes the settings store on the Linux backend over an arbitrary settings file. The input
// becomes the whole INI file in a fresh XDG_CONFIG_HOME; the store reads all five settings,
// writes one value and reads everything again. Nothing may crash, the written value must read
// back exactly, and the four other settings must read as they did before the write: rewriting
// the file keeps what could be read from it.
//
// Input: byte 0 picks the setting to write, byte 1 the length of the value, which is taken
// from the bytes after them (one character per byte, Latin-1, so any byte makes a valid text);
// the rest is the file.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "persist/settings.h"
#include "persist/settings_backend_qt.h"
#include "persist/settings_store.h"

namespace {

namespace s = ombrisk::settings;

constexpr std::array<const s::Setting*, 5> kSettings = {&s::kInterf1, &s::kText1, &s::kText2,
                                                        &s::kAutoStart, &s::kFirstRun};

// A private folder for the run, on a memory file system when there is one (the backend syncs
// every write to the disk); removed at exit.
const std::filesystem::path& Scratch() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    std::string name = (base / "ombrisk-settings-fuzz-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(name.data()) != nullptr, "cannot make %s", name.c_str());
    std::atexit([] { std::filesystem::remove_all(Scratch()); });
    return std::filesystem::path(name);
  }();
  return folder;
}

std::string ReadOne(const ombrisk::SettingsStore& store, const s::Setting& setting) {
  return store.ReadSetting(std::string(s::kApp), std::string(setting.section),
                           std::string(setting.key), setting.default_text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static unsigned long long run = 0;
  // A new folder each time: QSettings caches files by path, and a file rewritten behind its
  // back within the same millisecond and at the same size would read from that cache.
  const std::filesystem::path home = Scratch() / std::to_string(run++);
  std::filesystem::create_directories(home / "Vellicor");

  const std::size_t value_length = std::min<std::size_t>(data[1] % 40, size - 2);
  const std::string value =
      Latin1ToUtf8(std::string_view(reinterpret_cast<const char*>(data + 2), value_length));
  {
    std::ofstream file(home / "Vellicor" / "Vellicor.conf", std::ios::binary);
    file.write(reinterpret_cast<const char*>(data + 2 + value_length),
               static_cast<std::streamsize>(size - 2 - value_length));
  }
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);

  ombrisk::SettingsBackendQt backend;
  std::string failure;
  ombrisk::SettingsStore store(backend, [&](const std::string& message) { failure = message; });

  std::array<std::string, kSettings.size()> before;
  for (std::size_t i = 0; i < kSettings.size(); ++i) before[i] = ReadOne(store, *kSettings[i]);

  const std::size_t written = data[0] % kSettings.size();
  const s::Setting& target = *kSettings[written];
  store.WriteSetting(std::string(s::kApp), std::string(target.section), std::string(target.key),
                     value);
  FUZZ_CHECK(failure.empty(), "writing %s failed: %s", std::string(target.key).c_str(),
             failure.c_str());

  for (std::size_t i = 0; i < kSettings.size(); ++i) {
    const std::string after = ReadOne(store, *kSettings[i]);
    const std::string& expected = i == written ? value : before[i];
    FUZZ_CHECK(after == expected, "%s reads \"%s\" after writing %s, expected \"%s\"",
               std::string(kSettings[i]->key).c_str(), Printable(after).c_str(),
               std::string(target.key).c_str(), Printable(expected).c_str());
  }
  std::filesystem::remove_all(home);
  return 0;
}
