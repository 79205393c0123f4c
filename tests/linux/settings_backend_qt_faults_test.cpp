// Faults of the QSettings backend found by killing it in the middle of its writes and by
// fuzzing its file: lock files left empty by a killed writer, and keys that QSettings finds
// only once it has parsed the whole file.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "persist/settings_backend_qt.h"

namespace ombrisk {
namespace {

class SettingsBackendQtFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ombrisk-settings-faults-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
    std::filesystem::create_directories(Folder());
  }
  void TearDown() override { std::filesystem::remove_all(home_); }

  std::string Folder() const { return home_ + "/Vellicor"; }
  std::string File() const { return Folder() + "/Vellicor.conf"; }
  void Put(const std::string& path, const std::string& contents) const {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
  }

  // interf1=2 written as the program writes it, on a thread of its own, for the test to wait on.
  std::future<bool> WriteOnAThread() const {
    return std::async(std::launch::async, [home = home_] {
      return SettingsBackendQt(home).Write("Vellicor", "Config", "interf1", "2");
    });
  }

  // The number of a process that has ended (and been reaped): a child that exits at once.
  static pid_t DeadProcess() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
  }

  std::string home_;
};

TEST_F(SettingsBackendQtFaultsTest, AnEmptyLockLeftByAKilledWriterDoesNotHoldUpTheNextWrite) {
  // What a writer killed between making the lock file and writing its owner leaves behind.
  Put(File(), "[Config]\ninterf1=1\n");
  Put(File() + ".lock", "");
  auto write = WriteOnAThread();
  // QSettings on its own waits 30 s for such a lock; a hang guard well below that.
  ASSERT_EQ(write.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "the write waited for the lock of a dead writer";
  EXPECT_TRUE(write.get());
  EXPECT_EQ(SettingsBackendQt(home_).Read("Vellicor", "Config", "interf1"), "2");
  EXPECT_FALSE(std::filesystem::exists(File() + ".lock"));
}

TEST_F(SettingsBackendQtFaultsTest, AnEmptyRemovalLockDoesNotHoldUpTakingOverADeadWritersLock) {
  // A writer killed while it took over a dead writer's lock: the lock names the dead one, and
  // the second lock it took for the taking over is empty.
  Put(File(), "[Config]\ninterf1=1\n");
  Put(File() + ".lock", std::to_string(DeadProcess()) + "\nkill_driver\n\n");
  Put(File() + ".lock.rmlock", "");
  auto write = WriteOnAThread();
  ASSERT_EQ(write.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "the write waited for the locks of dead writers";
  EXPECT_TRUE(write.get());
  EXPECT_EQ(SettingsBackendQt(home_).Read("Vellicor", "Config", "interf1"), "2");
  EXPECT_FALSE(std::filesystem::exists(File() + ".lock"));
  EXPECT_FALSE(std::filesystem::exists(File() + ".lock.rmlock"));
}

TEST_F(SettingsBackendQtFaultsTest, ALiveWritersLockIsLeftAlone) {
  // A lock that names its owner (this process, alive) is no leftover: the write waits for it
  // rather than break in, so it is still there while the write waits.
  // QLockFile's form: owner's process id, program name, host name (empty: this one).
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename().string();
  Put(File() + ".lock", std::to_string(::getpid()) + "\n" + program + "\n\n");
  auto write = WriteOnAThread();
  EXPECT_EQ(write.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
  EXPECT_TRUE(std::filesystem::exists(File() + ".lock"));
  std::filesystem::remove(File() + ".lock");  // the owner lets go
  ASSERT_EQ(write.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(write.get());
}

TEST_F(SettingsBackendQtFaultsTest, AKeyWrittenInAnotherSectionReadsTheSameBeforeAndAfterAWrite) {
  // "Config\interf1" under [General] is the key Config/interf1 to QSettings, found only by a
  // parse of the whole file; the first write moves it to [Config]. Both reads must agree.
  Put(File(), "[General]\nConfig\\interf1=7\n");
  EXPECT_EQ(SettingsBackendQt(home_).Read("Vellicor", "Config", "interf1"), "7");
  ASSERT_TRUE(SettingsBackendQt(home_).Write("Vellicor", "Config", "text2.text", "x"));
  EXPECT_EQ(SettingsBackendQt(home_).Read("Vellicor", "Config", "interf1"), "7");
  EXPECT_EQ(SettingsBackendQt(home_).Read("Vellicor", "Config", "text2.text"), "x");
}

}  // namespace
}  // namespace ombrisk
