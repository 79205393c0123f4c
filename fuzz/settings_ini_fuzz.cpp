// Fuzzes the settings store on the Linux backend over an arbitrary settings file. The input
// becomes the whole INI file, a new file in the run's configuration folder; the store reads all
// five settings, writes one value and reads everything again. Nothing may crash, the written value
// must read back exactly, and the four other settings must read as they did before the write:
// rewriting the file keeps what could be read from it.
//
// Input: byte 0 picks the setting to write, byte 1 the length of the value, which is taken
// from the bytes after them (one character per byte, Latin-1, so any byte makes a valid text);
// the rest is the file.
//
// The folder, the backend and the store last the whole run: a folder made and removed for each
// input cost more than the settings work itself. Each input's file gets a modification time no
// earlier file had, so QSettings, which keeps parsed files by path and takes one of the same
// size and time for unchanged, parses it anew.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>

#include "fuzz/fuzz_check.h"
#include "persist/settings.h"
#include "persist/settings_backend_qt.h"
#include "persist/settings_store.h"

namespace {

namespace s = ombrisk::settings;

constexpr std::array<const s::Setting*, 5> kSettings = {&s::kInterf1, &s::kText1, &s::kText2,
                                                        &s::kAutoStart, &s::kFirstRun};

// A private folder for the run, on a memory file system when there is one (the backend syncs
// every write to the disk); removed at exit. Its settings folder exists from the start, as the
// backend's writes keep it.
const std::filesystem::path& Scratch() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    std::string name = (base / "ombrisk-settings-fuzz-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(name.data()) != nullptr, "cannot make %s", name.c_str());
    std::atexit([] { std::filesystem::remove_all(Scratch()); });
    std::filesystem::create_directories(std::filesystem::path(name) / s::kApp);
    // File times in UTC: otherwise every time QSettings looks at goes through a check of the
    // time zone file.
    ::setenv("TZ", "UTC", 1);
    return std::filesystem::path(name);
  }();
  return folder;
}

// The input's file, made anew with the default rights; its time is a second past the last
// input's, counting from 2000, so it matches no file QSettings has parsed in this run.
void WriteSettingsFile(const std::filesystem::path& path, std::string_view text) {
  static long long run = 0;
  std::filesystem::remove(path);
  {
    std::ofstream file(path, std::ios::binary);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    FUZZ_CHECK(file.good(), "cannot write %s", path.c_str());
  }
  const timespec time{946684800 + run++, 0};
  const timespec times[2] = {time, time};
  FUZZ_CHECK(::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0, "cannot date %s", path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const std::filesystem::path file = Scratch() / s::kApp / (std::string(s::kApp) + ".conf");
  static ombrisk::SettingsBackendQt backend = [] {
    ombrisk::SettingsBackendQt made(Scratch().string());
    FUZZ_CHECK(made.FilePath(std::string(s::kApp)) == file.string(), "the backend keeps %s",
               made.FilePath(std::string(s::kApp)).c_str());
    return made;
  }();
  static std::string failure;
  static ombrisk::SettingsStore store(backend,
                                      [](const std::string& message) { failure = message; });
  failure.clear();

  const std::size_t value_length = std::min<std::size_t>(data[1] % 40, size - 2);
  const std::string value =
      Latin1ToUtf8(std::string_view(reinterpret_cast<const char*>(data + 2), value_length));
  WriteSettingsFile(file, std::string_view(reinterpret_cast<const char*>(data + 2 + value_length),
                                           size - 2 - value_length));

  std::array<std::string, kSettings.size()> before;
  for (std::size_t i = 0; i < kSettings.size(); ++i) before[i] = store.Read(*kSettings[i]);

  const std::size_t written = data[0] % kSettings.size();
  const s::Setting& target = *kSettings[written];
  store.Write(target, value);
  FUZZ_CHECK(failure.empty(), "writing %s failed: %s", std::string(target.key).c_str(),
             failure.c_str());

  for (std::size_t i = 0; i < kSettings.size(); ++i) {
    const std::string after = store.Read(*kSettings[i]);
    const std::string& expected = i == written ? value : before[i];
    FUZZ_CHECK(after == expected, "%s reads \"%s\" after writing %s, expected \"%s\"",
               std::string(kSettings[i]->key).c_str(), Printable(after).c_str(),
               std::string(target.key).c_str(), Printable(expected).c_str());
  }
  return 0;
}
