// The settings file's new name made durable: after QSettings renames its new file over the old
// one, the folder holding them is synced, or a crash soon after a write said "stored" could
// find the old file (or none) under the name. The folder's sync is seen through fsync itself,
// taken over in this program (and only this one) to note the path of every descriptor synced.
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "persist/settings_backend_qt.h"

namespace {

std::mutex synced_mutex;
std::vector<std::string> synced;  // the paths synced, in order

std::string PathOf(int fd) {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
  return error ? std::string() : path.string();
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the C library's own name, taken over
extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym's result is a function
  static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  {
    const std::lock_guard<std::mutex> lock(synced_mutex);
    synced.push_back(PathOf(fd));
  }
  return real(fd);
}

namespace ombrisk {
namespace {

std::vector<std::string> Synced() {
  const std::lock_guard<std::mutex> lock(synced_mutex);
  return synced;
}

TEST(SettingsSyncTest, AWriteSyncsTheFoldersNewEntryAfterTheFile) {
  std::string pattern = (std::filesystem::temp_directory_path() / "ombrisk-sync-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string home = std::filesystem::canonical(pattern).string();
  const std::string folder = home + "/Vellicor";
  // The first write makes the folder and the file, the second replaces the file: each is kept
  // only once the folder is synced.
  for (const char* value : {"1", "2"}) {
    SCOPED_TRACE(value);
    {
      const std::lock_guard<std::mutex> lock(synced_mutex);
      synced.clear();
    }
    ASSERT_TRUE(SettingsBackendQt(home).Write("Vellicor", "Config", "interf1", value));
    const std::vector<std::string> paths = Synced();
    std::string all;
    for (const std::string& path : paths) all += " " + path;
    ASSERT_FALSE(paths.empty()) << "nothing synced";
    EXPECT_EQ(paths.back(), folder) << "synced:" << all;
    EXPECT_EQ(SettingsBackendQt(home).Read("Vellicor", "Config", "interf1"), value);
  }
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace ombrisk
