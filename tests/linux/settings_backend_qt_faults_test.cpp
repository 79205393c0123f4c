// Faults of the QSettings backend found by killing it in the middle of its writes, by fuzzing
// its file and by planting things in the file's place: lock files left empty by a killed
// writer, keys that QSettings finds only once it has parsed the whole file, a link written
// through and a FIFO waited on.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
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
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static struct stat Facts(const std::string& path) {
    struct stat facts {};
    ::lstat(path.c_str(), &facts);
    return facts;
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

TEST_F(SettingsBackendQtFaultsTest, AListWithAnAtFormReadsTheSameBeforeAndAfterAWrite) {
  // QSettings parses these as lists of variants and writes "@tx" back as "@@tx", which the
  // next parse takes for a list of texts: found by fuzzing the file.
  Put(File(), "[Config]\ninterf1=@tx,7\ntext1.text=@ByteArray(ab),7\ntext2.text=@Invalid(),7\n");
  const auto read_all = [this] {
    SettingsBackendQt backend(home_);
    return std::vector<std::optional<std::string>>{
        backend.Read("Vellicor", "Config", "interf1"),
        backend.Read("Vellicor", "Config", "text1.text"),
        backend.Read("Vellicor", "Config", "text2.text")};
  };
  const std::vector<std::optional<std::string>> expected = {"@tx,7", "ab,7", std::nullopt};
  EXPECT_EQ(read_all(), expected);
  ASSERT_TRUE(SettingsBackendQt(home_).Write("Vellicor", "Config", "AutoStart", "1"));
  EXPECT_EQ(read_all(), expected) << Contents(File());
}

// A link in the settings file's place, to a file of the user's outside the settings folder or
// to nothing: neither read nor written through, it gives way to a regular file of the
// program's own, and what it pointed to stays as it was, its contents, its rights and, for a
// dangling link, its absence.
TEST_F(SettingsBackendQtFaultsTest, ALinkInTheFilesPlaceIsReplacedAndItsTargetLeftAlone) {
  const std::string important = home_ + "/important.txt";
  const std::string important_text = "the first line\n[Config]\ninterf1=9\n";
  struct Case {
    const char* name;
    std::string target;
    bool target_exists;
  };
  const std::vector<Case> cases = {
      {"to a file outside the folder", important, true},
      {"to a file by a relative path", "../important.txt", true},
      {"dangling, outside the folder", home_ + "/made-through-a-link.conf", false},
      {"dangling, into a missing folder", home_ + "/missing/Vellicor.conf", false},
      {"to itself", File(), false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    Put(important, important_text);
    ASSERT_EQ(::chmod(important.c_str(), 0644), 0);
    std::filesystem::remove(File());
    ASSERT_EQ(::symlink(each.target.c_str(), File().c_str()), 0);
    const std::string resolved = each.target.front() == '/' ? each.target : important;

    SettingsBackendQt backend(home_);
    EXPECT_EQ(backend.Read("Vellicor", "Config", "interf1"), std::nullopt);
    ASSERT_TRUE(backend.Write("Vellicor", "Config", "interf1", "2"));

    const struct stat facts = Facts(File());
    EXPECT_TRUE(S_ISREG(facts.st_mode)) << "the link is still there";
    EXPECT_EQ(facts.st_mode & 07777, 0600U);
    EXPECT_EQ(SettingsBackendQt(home_).Read("Vellicor", "Config", "interf1"), "2");
    if (each.target_exists) {
      EXPECT_EQ(Contents(important), important_text);
      EXPECT_EQ(Facts(important).st_mode & 07777, 0644U);
    } else if (resolved != File()) {
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(resolved)))
          << "a file was made where the link pointed";
    }
    // nothing but the settings file in the folder
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"Vellicor.conf"});
  }
}

// A FIFO in the file's place would hold the read (and the program's only thread) until a
// writer came; one at the lock's name would hold QSettings' look at who holds the lock. The
// alarm ends the test program should it wait.
TEST_F(SettingsBackendQtFaultsTest, AFifoInTheFilesPlaceIsNotWaitedOnAndIsReplaced) {
  ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((File() + ".lock").c_str(), 0600), 0);  // and one at the lock's name
  ::alarm(20);
  SettingsBackendQt backend(home_);
  EXPECT_EQ(backend.Read("Vellicor", "Config", "interf1"), std::nullopt);
  EXPECT_TRUE(backend.Write("Vellicor", "Config", "interf1", "2"));
  ::alarm(0);
  EXPECT_TRUE(S_ISREG(Facts(File()).st_mode));
  EXPECT_EQ(SettingsBackendQt(home_).Read("Vellicor", "Config", "interf1"), "2");
}

}  // namespace
}  // namespace ombrisk
