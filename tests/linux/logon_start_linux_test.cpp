// The XDG autostart entry: the file a desktop finds at logon, and an Exec line that gives back
// the very path it was written from, whatever characters the path holds.

#include "persist/logon_start_linux.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Checks the autostart entry from two sides: against fixed expected text, and by reading a written
// Exec value back into arguments with a small parser of its own. A round trip runs from Write
// through ReadFile and ExecValue to ParseExec, and must end in one argument equal to the path
// given. File tests work under a temporary root, in a config folder that is named but not created
// beforehand. One test changes HOME and XDG_CONFIG_HOME for the whole process, so it saves them
// first and sets them back last.
extern char** environ;

namespace ombrisk {
namespace {

namespace fs = std::filesystem;

// Reads an Exec value back as a desktop does: the string escapes of the value first, then the
// quoting of the arguments, then %% to %. Gives nothing for a value that breaks the rules.
std::optional<std::vector<std::string>> ParseExec(const std::string& value) {
  // The passes must run in this order, the reverse of writing. Two backslashes and a dollar in the
  // file become one backslash and a dollar here, and the quoting pass below then makes that a
  // plain dollar.
  std::string unescaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      unescaped += value[i];
      continue;
    }
    // Steps onto the escaped character; a backslash that ends the value has none, so the value is
    // refused.
    if (++i == value.size()) return std::nullopt;
    switch (value[i]) {
      case 's':
        unescaped += ' ';
        break;
      case 'n':
        unescaped += '\n';
        break;
      case 't':
        unescaped += '\t';
        break;
      case 'r':
        unescaped += '\r';
        break;
      case '\\':
        unescaped += '\\';
        break;
      default:
        return std::nullopt;  // no other string escape exists
    }
  }

  std::vector<std::string> args;
  std::size_t i = 0;
  // Runs of spaces separate arguments and make no empty ones, so an empty value gives an empty
  // list, not a refusal.
  while (i < unescaped.size()) {
    if (unescaped[i] == ' ') {
      ++i;
      continue;
    }
    std::string arg;
    if (unescaped[i] == '"') {
      // The loop has no end condition of its own: it leaves at the closing quote or returns
      // nothing at the end of the text.
      for (++i;; ++i) {
        if (i == unescaped.size()) return std::nullopt;  // unterminated
        const char c = unescaped[i];
        if (c == '"') break;
        if (c == '\\') {
          if (++i == unescaped.size()) return std::nullopt;
          const char next = unescaped[i];
          if (next != '"' && next != '`' && next != '$' && next != '\\') return std::nullopt;
          arg += next;
        } else if (c == '`' || c == '$') {
          return std::nullopt;  // must be escaped inside quotes
        } else {
          arg += c;
        }
      }
      // Steps past the closing quote, which would otherwise open another argument.
      ++i;
    } else {
      for (; i < unescaped.size() && unescaped[i] != ' '; ++i) {
        const char c = unescaped[i];
        if (std::string_view("\t\n\"'\\><~|&;$*?#()`").find(c) != std::string_view::npos) {
          return std::nullopt;  // reserved: only allowed inside quotes
        }
        arg += c;
      }
    }
    std::string expanded;
    // Percent signs are read in pairs, left to right: 100%% gives 100%, and %%%% gives %%.
    // Skipping the second sign of a pair keeps it from being taken as the start of the next.
    for (std::size_t j = 0; j < arg.size(); ++j) {
      if (arg[j] != '%') {
        expanded += arg[j];
      } else if (j + 1 < arg.size() && arg[j + 1] == '%') {
        expanded += '%';
        ++j;
      } else {
        return std::nullopt;  // a field code: the path must not make one
      }
    }
    args.push_back(expanded);
  }
  return args;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const fs::path& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// The newline in the search ties the key to the start of a line, so a key that merely ends in Exec
// does not match. The six characters skipped are that newline and "Exec=". In "\nExec=ab\n" the
// start is 0 and the end 8, which leaves a length of 2. Without a closing newline the length is
// huge and substr stops at the end of the text.
std::string ExecValue(const std::string& entry) {
  const auto start = entry.find("\nExec=");
  if (start == std::string::npos) return {};
  const auto end = entry.find('\n', start + 1);
  return entry.substr(start + 6, end - start - 6);
}

class LogonStartLinuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the name it chose in place of the X's.
    char pattern[] = "/tmp/ombrisk-autostart-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    config_ = root_ / "config";
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  fs::path config_;
};

TEST(DesktopExecValue, QuotesEscapesAndDoublesByTheRules) {
  // Worked by hand: quote, backslash before " ` $ \, double %, then every backslash doubled
  // once more for the string value.
  struct Case {
    const char* path;
    const char* exec;
  };
  // A backslash in the path is doubled by the quoting and again by the string value, so one
  // becomes four. A line break or tab is escaped only at the string level and keeps a single
  // backslash.
  const std::vector<Case> cases{
      {"/usr/bin/ombrisk", R"("/usr/bin/ombrisk")"},
      {"/opt/my programs/ombrisk", R"("/opt/my programs/ombrisk")"},
      {R"(/opt/say "hi"/ombrisk)", R"("/opt/say \\"hi\\"/ombrisk")"},
      {"/opt/$HOME/ombrisk", R"("/opt/\\$HOME/ombrisk")"},
      {"/opt/`id`/ombrisk", R"("/opt/\\`id\\`/ombrisk")"},
      {R"(/opt/back\slash/ombrisk)", R"("/opt/back\\\\slash/ombrisk")"},
      {"/opt/100%/ombrisk", R"("/opt/100%%/ombrisk")"},
      {"/opt/it's/ombrisk", R"("/opt/it's/ombrisk")"},
      {"/opt/two\nlines/ombrisk", R"("/opt/two\nlines/ombrisk")"},
      {"/opt/tab\there/ombrisk", R"("/opt/tab\there/ombrisk")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DesktopExecValue(c.path), c.exec) << c.path;
  }
}

TEST_F(LogonStartLinuxTest, WritesTheWholeEntryPrivately) {
  LogonStartLinux autostart(config_.string());
  autostart.Write("Ombrisk", "/usr/local/bin/ombrisk");

  const fs::path entry = config_ / "autostart" / "Ombrisk.desktop";
  EXPECT_EQ(autostart.EntryPath("Ombrisk"), entry.string());
  EXPECT_EQ(ReadFile(entry),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Ombrisk\n"
            "Exec=\"/usr/local/bin/ombrisk\"\n"
            "Icon=ombrisk\n"
            "Terminal=false\n");
  // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky, so
  // none of those may be set either.
  struct stat info {};
  ASSERT_EQ(stat(entry.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  ASSERT_EQ(stat((config_ / "autostart").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST_F(LogonStartLinuxTest, AnEntryThatSaysTheSameIsLeftAlone) {
  LogonStartLinux autostart(config_.string());
  const fs::path entry = config_ / "autostart" / "Ombrisk.desktop";
  autostart.Write("Ombrisk", "/usr/bin/ombrisk");
  struct stat first {};
  ASSERT_EQ(stat(entry.c_str(), &first), 0);

  // The same entry again: the very same file stays (a replacement would be a new inode).
  autostart.Write("Ombrisk", "/usr/bin/ombrisk");
  struct stat again {};
  ASSERT_EQ(stat(entry.c_str(), &again), 0);
  EXPECT_EQ(again.st_ino, first.st_ino);

  // Another path, or a file changed by hand, is replaced.
  autostart.Write("Ombrisk", "/usr/local/bin/ombrisk");
  EXPECT_NE(ReadFile(entry).find("Exec=\"/usr/local/bin/ombrisk\"\n"), std::string::npos);
  // The Exec line is still right after this, so only a comparison that covers the rest of the file
  // can notice the change.
  std::ofstream(entry, std::ios::app) << "Hidden=true\n";
  autostart.Write("Ombrisk", "/usr/local/bin/ombrisk");
  EXPECT_EQ(ReadFile(entry).find("Hidden"), std::string::npos);
}

TEST_F(LogonStartLinuxTest, HostilePathsComeBackUnchanged) {
  const std::vector<std::string> paths{
      "/home/user/My Programs/ombrisk",
      R"(/home/user/"quoted" dir/ombrisk)",
      "/home/user/$HOME/${PATH}/ombrisk",
      "/home/user/`reboot`/$(reboot)/ombrisk",
      "/home/user/100% sure/%f %U %%/ombrisk",
      R"(/home/user/back\slash\\two\"/ombrisk)",
      "/home/user/it's; rm -rf ~ | cat & echo *?#/ombrisk",
      "/home/user/new\nline\ttab\rcr/ombrisk",
      "/home/user/Программы/ombrisk",
  };
  LogonStartLinux autostart(config_.string());
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    autostart.Write("Ombrisk", path);
    const std::string entry = ReadFile(config_ / "autostart" / "Ombrisk.desktop");
    const std::string exec = ExecValue(entry);
    // The value holds no raw line break: the entry stays one key per line.
    EXPECT_EQ(exec.find_first_of("\n\r"), std::string::npos);
    const auto args = ParseExec(exec);
    // Must stop the test here on failure, as the next line dereferences the result.
    ASSERT_TRUE(args.has_value()) << exec;
    EXPECT_EQ(*args, std::vector<std::string>{path});
  }
  // Each write replaced the file whole: no temporary file is left beside it.
  std::vector<std::string> names;
  for (const auto& file : fs::directory_iterator(config_ / "autostart")) {
    names.push_back(file.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"Ombrisk.desktop"});
}

TEST_F(LogonStartLinuxTest, DesktopFileValidateAcceptsTheEntry) {
  const char* tool = "/usr/bin/desktop-file-validate";
  if (access(tool, X_OK) != 0) GTEST_SKIP() << "desktop-file-validate is not installed";
  LogonStartLinux autostart(config_.string());
  autostart.Write("Ombrisk", R"(/home/user/my "odd" $dir/`x`/50%/back\slash/ombrisk)");
  const std::string entry = autostart.EntryPath("Ombrisk");
  // The argument list must end in a null pointer, and it points into the entry string, which
  // therefore has to outlive the spawn.
  char* argv[] = {const_cast<char*>(tool), const_cast<char*>(entry.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number itself, with 0 for success.
  ASSERT_EQ(posix_spawn(&pid, tool, nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A tool killed by a signal has no exit code, so a normal exit is checked first.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(entry);
}

TEST_F(LogonStartLinuxTest, DeleteRemovesTheEntryAndAMissingOneIsNoError) {
  LogonStartLinux autostart(config_.string());
  const fs::path entry = config_ / "autostart" / "Ombrisk.desktop";
  autostart.Delete("Ombrisk");  // nothing there, no folder either
  EXPECT_FALSE(fs::exists(config_));

  autostart.Write("Ombrisk", "/usr/bin/ombrisk");
  ASSERT_TRUE(fs::exists(entry));
  autostart.Delete("Ombrisk");
  EXPECT_FALSE(fs::exists(entry));
  autostart.Delete("Ombrisk");
  EXPECT_FALSE(fs::exists(entry));
}

TEST_F(LogonStartLinuxTest, FolderComesFromTheEnvironment) {
  const char* saved_config = std::getenv("XDG_CONFIG_HOME");
  const char* saved_home = std::getenv("HOME");
  // Copied before any setenv, which may invalidate the text getenv points to; afterwards the old
  // pointers serve only to tell unset from set.
  const std::string old_config = saved_config != nullptr ? saved_config : "";
  const std::string old_home = saved_home != nullptr ? saved_home : "";

  // Built before the variables change, so the paths expected below also show that the folder is
  // looked up at each call and not fixed at construction.
  LogonStartLinux autostart;
  setenv("HOME", (root_ / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  EXPECT_EQ(autostart.EntryPath("Ombrisk"), (config_ / "autostart/Ombrisk.desktop").string());
  autostart.Write("Ombrisk", "/usr/bin/ombrisk");
  EXPECT_TRUE(fs::exists(config_ / "autostart/Ombrisk.desktop"));

  // A relative folder is no valid XDG_CONFIG_HOME; unset or empty alike: ~/.config.
  for (const char* config : {"relative/config", "", static_cast<const char*>(nullptr)}) {
    if (config != nullptr) {
      setenv("XDG_CONFIG_HOME", config, 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(autostart.EntryPath("Ombrisk"),
              (root_ / "home/.config/autostart/Ombrisk.desktop").string());
  }

  if (saved_config != nullptr) {
    setenv("XDG_CONFIG_HOME", old_config.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  if (saved_home != nullptr) setenv("HOME", old_home.c_str(), 1);
}

}  // namespace
}  // namespace ombrisk
