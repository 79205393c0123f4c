#include "persist/settings_backend_qt.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <string>
#include <vector>

#include <QDir>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ombrisk {
namespace {

using namespace std::string_literals;

// Each test gets its own configuration folder through XDG_CONFIG_HOME, set before a backend
// is made (the backend takes the folder from the environment when it is constructed).
class SettingsBackendQtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the six X's in place; a pointer to a string
    // literal would not do.
    char pattern[] = "/tmp/ombrisk-settings-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // Both variables are saved before anything changes them, HOME included, since one test
    // replaces it.
    SaveEnv("XDG_CONFIG_HOME", saved_xdg_);
    SaveEnv("HOME", saved_home_);
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
  }

  void TearDown() override {
    // A test may have set or removed either variable again, so the saved state is put back
    // whatever the current one is.
    RestoreEnv("XDG_CONFIG_HOME", saved_xdg_);
    RestoreEnv("HOME", saved_home_);
    QDir(QString::fromStdString(root_)).removeRecursively();
  }

  // The text is copied because a later setenv may invalidate the pointer getenv returned. A
  // variable that is not set leaves `saved` as nullopt, which is distinct from one set to an empty
  // string; RestoreEnv then removes it instead of setting it to "".
  static void SaveEnv(const char* name, std::optional<std::string>& saved) {
    if (const char* value = std::getenv(name)) saved = value;
  }
  static void RestoreEnv(const char* name, const std::optional<std::string>& saved) {
    if (saved) {
      ::setenv(name, saved->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

  std::string Folder() const { return root_ + "/Vellicor"; }
  std::string File() const { return root_ + "/Vellicor/Vellicor.conf"; }

  // The result of mkdir is ignored because the folder may be there already, as in the later rounds
  // of a loop. Any old contents are truncated away.
  void WriteFile(const std::string& contents) const {
    ::mkdir(Folder().c_str(), 0700);
    std::ofstream(File(), std::ios::binary | std::ios::trunc) << contents;
  }
  // A file that cannot be opened gives an empty string, so a search for expected text in it fails.
  std::string ReadFile() const {
    std::ifstream in(File(), std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
  }
  // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits: a
  // folder's 040700 becomes 0700. A failed stat gives 0, which matches neither 0700 nor 0600.
  static mode_t Mode(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
  }

  std::string root_;
  std::optional<std::string> saved_xdg_;
  std::optional<std::string> saved_home_;
};

TEST_F(SettingsBackendQtTest, HostileValuesComeBackExactlyInAFreshInstance) {
  // Text that an INI parser could take for syntax, lists, comments, QSettings' "@" forms or
  // trimmable space. The index makes the key, so k2 holds "0,5". Read returns an optional, so the
  // empty value k0 must come back as "" and not as nullopt.
  const std::vector<std::string> values = {
      "",    "abc",     "0,5",         "1,2,3",      "=",
      ";",   "[",       "#",           "\"",         "'a'",
      "\\",  "a\\b\\",  " lead",       "trail ",     "  both  ",
      "\t",  "a=b;c",   "[Config]",    "@Invalid()", "@ByteArray(x)",
      "@@",  "@",       "line\nbreak", "Цена 1 Мб.", "0.0",
      "%20", "a\"b\"c",
  };
  {
    // The writer is destroyed at the end of this block, before the reader exists, so nothing can
    // be answered from the writer's own members.
    SettingsBackendQt writer;
    for (std::size_t i = 0; i < values.size(); ++i) {
      ASSERT_TRUE(writer.Write("Vellicor", "Config", "k" + std::to_string(i), values[i])) << i;
    }
  }
  SettingsBackendQt reader;
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(reader.Read("Vellicor", "Config", "k" + std::to_string(i)), values[i])
        << "value \"" << values[i] << '"';
  }
}

TEST_F(SettingsBackendQtTest, TheProgramsSettingsLandInOneIniFile) {
  SettingsBackendQt backend;
  ASSERT_TRUE(backend.Write("Vellicor", "Config", "interf1", "2"));
  ASSERT_TRUE(backend.Write("Vellicor", "Config", "text1.text", "1.5"));
  ASSERT_TRUE(backend.Write("Vellicor", "FirstRun", "data", "13.12.2026"));
  EXPECT_EQ(backend.FilePath("Vellicor"), File());
  const std::string contents = ReadFile();
  // Substring searches leave the order of sections and keys open, but pin the spelling: the dot in
  // text1.text must stay unescaped and plain values unquoted.
  EXPECT_NE(contents.find("[Config]"), std::string::npos) << contents;
  EXPECT_NE(contents.find("interf1=2"), std::string::npos) << contents;
  EXPECT_NE(contents.find("text1.text=1.5"), std::string::npos) << contents;
  EXPECT_NE(contents.find("[FirstRun]"), std::string::npos) << contents;
  EXPECT_NE(contents.find("data=13.12.2026"), std::string::npos) << contents;
  // a later write replaces the value and keeps the others
  ASSERT_TRUE(backend.Write("Vellicor", "Config", "interf1", "-1"));
  SettingsBackendQt fresh;
  EXPECT_EQ(fresh.Read("Vellicor", "Config", "interf1"), "-1");
  EXPECT_EQ(fresh.Read("Vellicor", "Config", "text1.text"), "1.5");
  EXPECT_EQ(fresh.Read("Vellicor", "FirstRun", "data"), "13.12.2026");
}

TEST_F(SettingsBackendQtTest, NamesAreCaseSensitiveAndMissingReadsAsNothing) {
  SettingsBackendQt backend;
  ASSERT_TRUE(backend.Write("Vellicor", "Config", "AutoStart", "1"));
  EXPECT_EQ(backend.Read("Vellicor", "Config", "AutoStart"), "1");
  // One name differs in case at a time, first the key and then the section, so each is checked
  // separately.
  EXPECT_EQ(backend.Read("Vellicor", "Config", "autostart"), std::nullopt);
  EXPECT_EQ(backend.Read("Vellicor", "config", "AutoStart"), std::nullopt);
  EXPECT_EQ(backend.Read("Vellicor", "FirstRun", "data"), std::nullopt);
  EXPECT_EQ(backend.Read("Other", "Config", "AutoStart"), std::nullopt);
}

TEST_F(SettingsBackendQtTest, ReadingCreatesNothing) {
  SettingsBackendQt backend;
  EXPECT_EQ(backend.Read("Vellicor", "Config", "interf1"), std::nullopt);
  // SetUp makes only root_, so the application's folder would exist here only if the read had made
  // it.
  EXPECT_FALSE(QDir(QString::fromStdString(Folder())).exists());
}

TEST_F(SettingsBackendQtTest, FileAndFolderArePrivate) {
  SettingsBackendQt backend;
  ASSERT_TRUE(backend.Write("Vellicor", "Config", "interf1", "0"));
  // Exact comparison: under a common umask of 022, plain creation would give 0755 and 0644 and
  // fail here.
  EXPECT_EQ(Mode(Folder()), 0700u);
  EXPECT_EQ(Mode(File()), 0600u);
  // a folder and file someone opened up are made private again at the next write
  ::chmod(Folder().c_str(), 0755);
  ::chmod(File().c_str(), 0644);
  ASSERT_TRUE(backend.Write("Vellicor", "Config", "interf1", "1"));
  EXPECT_EQ(Mode(Folder()), 0700u);
  EXPECT_EQ(Mode(File()), 0600u);
}

TEST_F(SettingsBackendQtTest, TheFileIsReplacedNotRewrittenInPlace) {
  SettingsBackendQt backend;
  ASSERT_TRUE(backend.Write("Vellicor", "Config", "interf1", "0"));
  struct stat before {};
  ASSERT_EQ(::stat(File().c_str(), &before), 0);
  ASSERT_TRUE(backend.Write("Vellicor", "Config", "interf1", "1"));
  struct stat after {};
  ASSERT_EQ(::stat(File().c_str(), &after), 0);
  // Writing in place would keep the inode. The old file still holds its number while its
  // replacement is being made, so the number cannot be reused; with a second write in between it
  // could be, and the comparison would mean little.
  EXPECT_NE(before.st_ino, after.st_ino);
  // nothing but the settings file is left in the folder
  EXPECT_EQ(QDir(QString::fromStdString(Folder()))
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"Vellicor.conf"});
}

TEST_F(SettingsBackendQtTest, DamagedFilesReadAsDefaultsAndAreWrittenOver) {
  const std::string good = "[Config]\ninterf1=3\ntext1.text=2.5\n";
  struct Damage {
    const char* name;
    std::string contents;
    bool interf1_survives;  // whether the readable part still holds interf1
  };
  // Cutting 6 bytes removes "t=2.5\n" and leaves the last line as "text1.tex", with the interf1
  // line whole. The s suffix keeps the zero bytes: as plain C strings the garbage would end at its
  // first byte and test nothing but an empty file.
  const std::vector<Damage> damages = {
      {"empty", "", false},
      {"truncated", good.substr(0, good.size() - 6), true},
      {"garbage", "\x00\xff\xfe[[[=\n\x01\x02;;==\n]]"s, false},
      {"unclosed section", "[Config\ninterf1=4\n", false},
      {"good then garbage", good + "\x00\x01\x02 ]]][[ \xff\n"s, true},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    WriteFile(damage.contents);
    {
      SettingsBackendQt backend;
      // Kept as an optional so that the check after the write also covers "nothing was readable".
      // Where interf1 need not survive, no particular value is demanded, only the same answer
      // before and after.
      const auto interf1 = backend.Read("Vellicor", "Config", "interf1");
      if (damage.interf1_survives) {
        EXPECT_EQ(interf1, "3");
      }
      EXPECT_EQ(backend.Read("Vellicor", "FirstRun", "data"), std::nullopt);
      ASSERT_TRUE(backend.Write("Vellicor", "FirstRun", "data", "13.12.2026"));
      // what was readable before the write is still there after it
      EXPECT_EQ(backend.Read("Vellicor", "Config", "interf1"), interf1);
    }
    SettingsBackendQt fresh;
    EXPECT_EQ(fresh.Read("Vellicor", "FirstRun", "data"), "13.12.2026");
    ::unlink(File().c_str());
  }
}

TEST_F(SettingsBackendQtTest, HandEditedValues) {
  WriteFile(
      "[Config]\n"
      "text1.text=0,5\n"  // unquoted comma: QSettings reads a list
      "text2.text=\"0,5\"\n"
      "interf1=@Invalid()\n"  // an unescaped "@" form that holds no text
      "AutoStart=@ByteArray(1)\n");
  SettingsBackendQt backend;
  // The list's parts "0" and "5" have to be joined with the comma again.
  EXPECT_EQ(backend.Read("Vellicor", "Config", "text1.text"), "0,5");
  EXPECT_EQ(backend.Read("Vellicor", "Config", "text2.text"), "0,5");
  // Differs from the "@Invalid()" text stored through Write, which QSettings escapes with a second
  // "@" and so returns as text.
  EXPECT_EQ(backend.Read("Vellicor", "Config", "interf1"), std::nullopt);
  EXPECT_EQ(backend.Read("Vellicor", "Config", "AutoStart"), "1");
}

// Tests run as root in CI, and root writes into folders whatever their mode says, so the
// failures are made with paths that cannot be folders at all: a regular file where the
// settings folder (or a folder above it) should be.
TEST_F(SettingsBackendQtTest, AWriteThatCannotBeKeptReportsFalse) {
  {
    // The temporary stream closes at the end of this statement, so the file is in place before the
    // backend is used.
    std::ofstream(Folder()) << "not a folder";
    SettingsBackendQt backend;
    EXPECT_FALSE(backend.Write("Vellicor", "Config", "interf1", "1"));
    EXPECT_EQ(backend.Read("Vellicor", "Config", "interf1"), std::nullopt);
    ::unlink(Folder().c_str());
  }
  {
    const std::string blocker = root_ + "/file";
    std::ofstream(blocker) << "x";
    ::setenv("XDG_CONFIG_HOME", (blocker + "/config").c_str(), 1);
    // Made after the variable changes, as the folder is taken at construction.
    SettingsBackendQt backend;
    EXPECT_FALSE(backend.Write("Vellicor", "Config", "interf1", "1"));
  }
  {
    ::setenv("XDG_CONFIG_HOME", "/proc/ombrisk-no-such-folder", 1);
    SettingsBackendQt backend;
    EXPECT_FALSE(backend.Write("Vellicor", "Config", "interf1", "1"));
  }
}

TEST_F(SettingsBackendQtTest, AFullDiskLeavesTheStoredValues) {
  SettingsBackendQt backend;
  ASSERT_TRUE(backend.Write("Vellicor", "Config", "interf1", "2"));
  // a file size limit stands in for a full disk, for root as for anyone: the new file
  // cannot be written out, the old one stays
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process; ignored, it lets the oversized write fail with EFBIG
  // instead.
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = saved;
  // Only the soft limit is lowered, so an ordinary user may raise it again. The 100-character
  // value alone exceeds 16 bytes.
  tiny.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
  // The result is kept and checked only after the limit is lifted, because the limit covers the
  // whole process and a test report written to a file could hit it too.
  const bool written = backend.Write("Vellicor", "Config", "interf1", std::string(100, '3'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);
  EXPECT_FALSE(written);
  // The same backend must not answer with the failed value from memory, and the new one shows that
  // the file still holds the old value.
  EXPECT_EQ(backend.Read("Vellicor", "Config", "interf1"), "2");
  EXPECT_EQ(SettingsBackendQt().Read("Vellicor", "Config", "interf1"), "2");
  // the next write that fits is kept, without the failed value
  ASSERT_TRUE(backend.Write("Vellicor", "Config", "text1.text", "1.5"));
  EXPECT_EQ(SettingsBackendQt().Read("Vellicor", "Config", "interf1"), "2");
  EXPECT_EQ(SettingsBackendQt().Read("Vellicor", "Config", "text1.text"), "1.5");
}

TEST_F(SettingsBackendQtTest, AFolderInTheFilesPlace) {
  SettingsBackendQt backend;
  ASSERT_TRUE(backend.Write("Vellicor", "Config", "interf1", "2"));
  ASSERT_EQ(::unlink(File().c_str()), 0);
  ASSERT_EQ(::mkdir(File().c_str(), 0700), 0);
  EXPECT_FALSE(backend.Write("Vellicor", "Config", "interf1", "3"));
  // This backend stored "2" itself a moment ago, so nullopt shows that it does not answer from
  // what it remembers.
  EXPECT_EQ(backend.Read("Vellicor", "Config", "interf1"), std::nullopt);
}

// Root writes into read-only folders: as root the test runs in a child that has become nobody,
// who is given the configuration folder.
TEST_F(SettingsBackendQtTest, ReadOnlyFolderForAnOrdinaryUser) {
  constexpr int kNotAnOrdinaryUser = 77;
  const std::string root = root_;
  const std::string folder = Folder();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
      const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
      if (::chown(root.c_str(), uid, gid) != 0 || ::setgroups(0, nullptr) != 0 ||
          ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0) {
        ::_exit(kNotAnOrdinaryUser);
      }
    }
    SettingsBackendQt backend;
    if (!backend.Write("Vellicor", "Config", "interf1", "2")) ::_exit(1);
    if (::chmod(folder.c_str(), 0500) != 0) ::_exit(kNotAnOrdinaryUser);
    const bool stored = backend.Write("Vellicor", "Config", "interf1", "3");
    ::chmod(folder.c_str(), 0700);
    if (stored) ::_exit(2);
    ::_exit(backend.Read("Vellicor", "Config", "interf1") == "2" ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  ASSERT_NE(WEXITSTATUS(status), kNotAnOrdinaryUser) << "could not become an ordinary user";
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1: the first write failed, 2: a write into the read-only folder was stored, "
         "3: the stored value changed";
}

TEST_F(SettingsBackendQtTest, WithoutXdgConfigHomeTheHomeConfigFolder) {
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", root_.c_str(), 1);
  SettingsBackendQt backend;
  EXPECT_EQ(backend.FilePath("Vellicor"), root_ + "/.config/Vellicor/Vellicor.conf");
  ::setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored
  // A new backend is needed to see the changed variable. FilePath only has to name the path; no
  // file is written in this test.
  EXPECT_EQ(SettingsBackendQt().FilePath("Vellicor"), root_ + "/.config/Vellicor/Vellicor.conf");
}

TEST_F(SettingsBackendQtTest, AppNamesThatAreNoPlainFileName) {
  SettingsBackendQt backend;
  // The name becomes both a folder and a file name, so "../Vellicor" would lead out of root_. Such
  // names get an empty path, and Write and Read refuse them too.
  for (const char* app : {"", ".", "..", "a/b", "../Vellicor"}) {
    EXPECT_EQ(backend.FilePath(app), "") << app;
    EXPECT_FALSE(backend.Write(app, "Config", "interf1", "1")) << app;
    EXPECT_EQ(backend.Read(app, "Config", "interf1"), std::nullopt) << app;
  }
}

// A damaged file leaves QSettings in its format error whether its next save is kept or not, so
// the write tells by the file itself: with the disk full (a file size limit stands in for it,
// for root as for anyone) a write over each kind of damage says it was not kept, and the disk
// still holds the damaged bytes.
TEST_F(SettingsBackendQtTest, AFullDiskUnderADamagedFileIsAWriteNotKept) {
  const std::string padding = "[Other]\nnote=" + std::string(200, 'n') + "\n";
  const std::vector<std::string> damages = {
      "[Config\ninterf1=4\n" + padding,
      "\x00\xff\xfe[[[=\n\x01\x02;;==\n]]"s + padding,
      padding + "[Config]\ninterf1=3\n\x00\x01\x02 ]]][[ \xff\n"s,
  };
  for (const std::string& damaged : damages) {
    SCOPED_TRACE(damaged.substr(0, 12));
    WriteFile(damaged);
    SettingsBackendQt backend;
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool written = backend.Write("Vellicor", "FirstRun", "data", "13.12.2026");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(), damaged);
    EXPECT_EQ(SettingsBackendQt().Read("Vellicor", "FirstRun", "data"), std::nullopt);
    ::unlink(File().c_str());
  }
}

}  // namespace
}  // namespace ombrisk
