// The ledger's file on Linux: replaced whole or not at all (also when the disk is full, the
// folder read-only or refused, and when the writer is killed at any moment), a writer's lock
// that one object holds at a time and the kernel drops with its holder, copies kept aside
// that never overwrite one another, the XDG data folder, and the boot identity.
#include "ledger/ledger_file_linux.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <pwd.h>
#include <random>
#include <regex>
#include <sched.h>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "persist/xdg_linux.h"
#include "tests/support/namespaces.h"

namespace ombrisk {
namespace {

namespace fs = std::filesystem;

// What a child reports with its exit code when the environment cannot run the test.
constexpr int kChildSkip = 77;
// A ledger another user could leave in a folder they may write in.
constexpr const char* kHeaderOfAForgery = "date,interface,received_octets\n2026-12-14,eth0,0\n";

std::string Slurp(const fs::path& path) {
  std::stringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

void Put(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::is_directory(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> found;
  for (const std::string& name : Names(folder)) {
    if (name.starts_with("ledger.csv.tmp-")) found.push_back(name);
  }
  return found;
}

// The bytes of a read that went through; nothing otherwise.
std::optional<std::string> Bytes(const LedgerRead& read) {
  if (read.outcome != LedgerRead::Outcome::kRead) return std::nullopt;
  return read.bytes;
}

using Kind = LedgerRead::Outcome;

// A read's outcome and the system's words, for comparing whole.
struct Outcome {
  Kind kind;
  std::string reason;
  explicit Outcome(const LedgerRead& read) : kind(read.outcome), reason(read.reason) {}
  Outcome(Kind k, std::string r) : kind(k), reason(std::move(r)) {}
  friend bool operator==(const Outcome&, const Outcome&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << static_cast<int>(o.kind) << " \"" << o.reason << '"';
  }
};

// Runs `body` in a forked child and gives its exit code; -1 when it did not exit by itself.
int RunInChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) ::_exit(body());
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A child that holds the file's lock until it is killed. Started, it has the lock.
class LockHolder {
 public:
  explicit LockHolder(const std::string& folder) {
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      LedgerFileLinux file(folder);
      const char answer = file.TryLock() ? 'L' : 'N';
      if (::write(fds[1], &answer, 1) != 1) ::_exit(1);
      for (;;) ::pause();
    }
    ::close(fds[1]);
    char answer = 0;
    if (pid_ > 0 && ::read(fds[0], &answer, 1) == 1) locked_ = answer == 'L';
    ::close(fds[0]);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  ~LockHolder() { Kill(); }

  bool Locked() const { return locked_; }
  // SIGKILL, and the child reaped: its descriptors are closed.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};

class LedgerFileLinuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ombrisk-ledger-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    folder_ = root_ + "/Vellicor";  // not made yet: the file makes it when needed
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }

  std::string File() const { return folder_ + "/ledger.csv"; }

  std::string root_;
  std::string folder_;
};

TEST_F(LedgerFileLinuxTest, ReplaceThenReadGivesBackTheBytes) {
  const std::vector<std::string> contents = {
      "date,interface,received,sent\n2026-12-14,eth0,1,2\n",
      std::string("NUL\0inside\r\nand CRLF", 20),
      "Принято: 1 ГБ\n",
      "",                                  // empty is a file too
      std::string(3U << 20U, 'x') + "\n",  // larger than one write's chunk
  };
  LedgerFileLinux file(folder_);
  for (const std::string& content : contents) {
    ASSERT_TRUE(file.Replace(content)) << content.size() << " bytes";
    EXPECT_EQ(Bytes(file.Read()), content);
    EXPECT_EQ(Slurp(File()), content);
    EXPECT_EQ(Names(folder_), std::vector<std::string>{"ledger.csv"}) << "a temporary stayed";
  }
  EXPECT_EQ(file.Folder(), folder_);
  EXPECT_EQ(file.Path(), File());
}

TEST_F(LedgerFileLinuxTest, ReplaceOverAnExistingFileSwapsInANewPrivateFile) {
  fs::create_directories(folder_);
  Put(File(), "old,1\n");
  ::chmod(File().c_str(), 0644);
  struct stat before {};
  ASSERT_EQ(::stat(File().c_str(), &before), 0);
  // A reader that opened the old file before the replacement still reads it whole.
  std::ifstream reader(File(), std::ios::binary);

  LedgerFileLinux file(folder_);
  ASSERT_TRUE(file.Replace("new,2\nnew,3\n"));
  EXPECT_EQ(Bytes(file.Read()), "new,2\nnew,3\n");
  struct stat after {};
  ASSERT_EQ(::stat(File().c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "written in place, not replaced";
  EXPECT_EQ(after.st_mode & 07777, 0600U);
  std::stringstream old;
  old << reader.rdbuf();
  EXPECT_EQ(old.str(), "old,1\n");
}

TEST_F(LedgerFileLinuxTest, ReadOfAMissingFileIsNoFileAndMakesNothing) {
  LedgerFileLinux file(folder_);
  EXPECT_EQ(Outcome(file.Read()), (Outcome{Kind::kNoFile, ""}));
  EXPECT_FALSE(fs::exists(folder_)) << "a read made the folder";
  fs::create_directories(folder_);
  EXPECT_EQ(Outcome(file.Read()), (Outcome{Kind::kNoFile, ""}));
  EXPECT_TRUE(Names(folder_).empty());
}

// Something stands at the file's place and is no ledger: a failure that will not pass by
// itself, with the system's words for it, and never the bytes of a part.
TEST_F(LedgerFileLinuxTest, ReadTellsWhatStandsInTheWayAndThatItWillNotPass) {
  struct Case {
    const char* what;
    // Makes it; a descriptor to hold open while the file is read, or -1.
    std::function<int()> arrange;
    std::string folder;
    int error;
  };
  const std::vector<Case> cases{
      {"a folder by the file's name",
       [this] {
         fs::create_directories(File());
         return -1;
       },
       folder_, EISDIR},
      {"a sparse file just past the limit, not read into memory",
       [this] {
         fs::create_directories(folder_);
         const int fd = ::open(File().c_str(), O_WRONLY | O_CREAT, 0600);
         EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(LedgerFileLinux::kMaxBytes) + 1), 0);
         ::close(fd);
         return -1;
       },
       folder_, EFBIG},
      {"a pipe by the file's name",
       [this] {
         fs::create_directories(folder_);
         EXPECT_EQ(::mkfifo(File().c_str(), 0600), 0);
         // with a writer end open, opening it to read does not wait
         return ::open(File().c_str(), O_RDWR | O_NONBLOCK);
       },
       folder_, EINVAL},
      {"a file where the folder should be",
       [this] {
         Put(root_ + "/plain", "x");
         return -1;
       },
       root_ + "/plain", ENOTDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_);
    const int held = c.arrange();
    EXPECT_EQ(Outcome(LedgerFileLinux(c.folder).Read()),
              (Outcome{Kind::kLasting, std::strerror(c.error)}));
    if (held >= 0) ::close(held);
  }
}

// A file the user may not read: root reads everything, so the test drops to nobody, who is
// given the folders (a folder of another user's is not used at all).
TEST_F(LedgerFileLinuxTest, AFileTheUserMayNotReadIsAFailureThatWillNotPass) {
  LedgerFileLinux file(folder_);
  ASSERT_TRUE(file.Replace("old\n"));  // 0600, the test's own
  ::chmod(root_.c_str(), 0755);
  ::chmod(folder_.c_str(), 0755);
  const int code = RunInChild([&] {
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
      if (::chown(root_.c_str(), uid, static_cast<gid_t>(-1)) != 0 ||
          ::chown(folder_.c_str(), uid, static_cast<gid_t>(-1)) != 0 ||
          ::setgroups(0, nullptr) != 0 || ::setgid(nobody ? nobody->pw_gid : 65534) != 0 ||
          ::setuid(nobody ? nobody->pw_uid : 65534) != 0) {
        return kChildSkip;
      }
    } else if (::chmod(File().c_str(), 0) != 0) {
      return kChildSkip;
    }
    const LedgerRead read = LedgerFileLinux(folder_).Read();
    if (read.outcome != LedgerRead::Outcome::kLasting) return 1;
    if (read.reason != std::strerror(EACCES)) return 2;
    return read.bytes.empty() ? 0 : 3;
  });
  ASSERT_NE(code, kChildSkip) << "could not become an ordinary user";
  EXPECT_EQ(code, 0);
}

// Out of descriptors is a failure that can pass: tried again, then given back as such.
TEST_F(LedgerFileLinuxTest, NoDescriptorLeftIsAFailureThatCanPass) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' runtime needs descriptors of its own (it tries a pointer's memory through
  // a pipe before it trusts a vtable), so a process left without any cannot run under them.
  GTEST_SKIP() << "not under the sanitizers: their runtime needs free descriptors";
#endif
  LedgerFileLinux file(folder_);
  ASSERT_TRUE(file.Replace("old\n"));
  const int code = RunInChild([&] {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return kChildSkip;
    limit.rlim_cur = 16;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return kChildSkip;
    std::vector<int> taken;
    for (int fd = ::dup(0); fd >= 0; fd = ::dup(0)) taken.push_back(fd);
    if (errno != EMFILE) return kChildSkip;
    const LedgerRead busy = LedgerFileLinux(folder_).Read();
    if (busy.outcome != LedgerRead::Outcome::kPassing) return 1;
    if (busy.reason != std::strerror(EMFILE)) return 2;
    ::close(taken.back());
    const LedgerRead read = LedgerFileLinux(folder_).Read();
    if (read.outcome != LedgerRead::Outcome::kRead || read.bytes != "old\n") return 3;
    return 0;
  });
  ASSERT_NE(code, kChildSkip) << "could not run out of descriptors";
  EXPECT_EQ(code, 0);
}

TEST_F(LedgerFileLinuxTest, ReplaceRefusesContentThatCouldNotBeReadBack) {
  LedgerFileLinux file(folder_);
  ASSERT_TRUE(file.Replace("kept\n"));
  EXPECT_FALSE(file.Replace(std::string(LedgerFileLinux::kMaxBytes + 1, 'x')));
  EXPECT_EQ(Bytes(file.Read()), "kept\n");
  EXPECT_EQ(Names(folder_), std::vector<std::string>{"ledger.csv"});
}

TEST_F(LedgerFileLinuxTest, ASecondObjectIsRefusedTheLockUntilTheFirstGoes) {
  auto first = std::make_unique<LedgerFileLinux>(folder_);
  ASSERT_TRUE(first->TryLock());
  EXPECT_TRUE(first->TryLock()) << "taken again by its holder";
  LedgerFileLinux second(folder_);
  EXPECT_FALSE(second.TryLock());
  EXPECT_FALSE(second.TryLock());
  // The refused one still reads and, if asked, writes: the lock is the core's agreement.
  ASSERT_TRUE(first->Replace("a\n"));
  EXPECT_EQ(Bytes(second.Read()), "a\n");
  first.reset();
  EXPECT_TRUE(second.TryLock());
  EXPECT_FALSE(LedgerFileLinux(folder_).TryLock());
}

TEST_F(LedgerFileLinuxTest, AnotherProcessHoldsTheLockUntilItIsKilled) {
  auto holder = std::make_unique<LockHolder>(folder_);
  ASSERT_TRUE(holder->Locked());
  LedgerFileLinux file(folder_);
  EXPECT_FALSE(file.TryLock());
  holder->Kill();
  EXPECT_TRUE(file.TryLock());

  // And the other way: this process holds it, a new process is refused.
  const LockHolder refused(folder_);
  EXPECT_FALSE(refused.Locked());
}

TEST_F(LedgerFileLinuxTest, TheLockIsNotPassedToAProgramStarted) {
  LedgerFileLinux file(folder_);
  ASSERT_TRUE(file.TryLock());
  // A program this one starts (fork and exec) gets none of the file's descriptors: the lock
  // is not kept alive by it after this process ends.
  const std::string script =
      "for f in /proc/self/fd/*; do readlink \"$f\"; done | grep -c "
      "'ledger.lock' || true";
  FILE* pipe = ::popen(script.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char count[16] = {};
  ASSERT_NE(std::fgets(count, sizeof count, pipe), nullptr);
  ::pclose(pipe);
  EXPECT_EQ(std::string(count), "0\n");
}

// The rights of a file or folder; none (0xffff) when it is missing.
unsigned Mode(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777U : 0xffffU;
}

TEST_F(LedgerFileLinuxTest, FoldersAreMadePrivateWhenFirstNeededAndNotBefore) {
  const std::string data = root_ + "/data/home";
  const std::string folder = data + "/Vellicor";
  const mode_t mask = ::umask(022);
  {
    LedgerFileLinux file(folder);
    EXPECT_EQ(Bytes(file.Read()), std::nullopt);
    EXPECT_FALSE(fs::exists(root_ + "/data"));
    ASSERT_TRUE(file.TryLock());
  }
  ::umask(mask);
  for (const std::string& made : {root_ + "/data", data, folder}) {
    EXPECT_EQ(Mode(made), 0700U) << made;
  }
  // A folder that exists keeps its rights: it is the user's.
  ::chmod(folder.c_str(), 0750);
  ASSERT_TRUE(LedgerFileLinux(folder).Replace("x\n"));
  EXPECT_EQ(Mode(folder), 0750U);
  EXPECT_EQ(Mode(folder + "/ledger.csv"), 0600U);
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"ledger.csv", "ledger.lock"}));
}

// --- failures: the old file stays, no temporary file is left --------------------------------

TEST_F(LedgerFileLinuxTest, AFolderThatCannotBeMadeFailsEverything) {
  Put(root_ + "/plain", "a file, not a folder");
  for (const std::string& folder : {root_ + "/plain", root_ + "/plain/Vellicor"}) {
    LedgerFileLinux file(folder);
    EXPECT_FALSE(file.TryLock()) << folder;
    const LedgerWrite replaced = file.Replace("x\n");
    EXPECT_FALSE(replaced) << folder;
    EXPECT_EQ(replaced.reason, std::strerror(ENOTDIR)) << folder;
    const LedgerWrite kept = file.KeepAside();
    EXPECT_FALSE(kept) << folder;
    EXPECT_EQ(kept.reason, std::strerror(ENOTDIR)) << folder;
    EXPECT_EQ(Outcome(file.Read()), (Outcome{Kind::kLasting, std::strerror(ENOTDIR)})) << folder;
  }
  EXPECT_EQ(Slurp(root_ + "/plain"), "a file, not a folder");
  EXPECT_EQ(Names(root_), std::vector<std::string>{"plain"});
}

TEST_F(LedgerFileLinuxTest, ARenameThatFailsRemovesTheTemporaryFile) {
  // The file's name held by a folder that is not empty: the rename over it fails (EISDIR).
  fs::create_directories(File() + "/inside");
  LedgerFileLinux file(folder_);
  EXPECT_FALSE(file.Replace("new\n"));
  EXPECT_EQ(Names(folder_), std::vector<std::string>{"ledger.csv"});
  EXPECT_TRUE(fs::is_directory(File() + "/inside"));
}

TEST_F(LedgerFileLinuxTest, AWriteThatFailsHalfWayLeavesTheOldFile) {
  // A file size limit makes the write stop part way (a short write, then EFBIG), as a disk
  // that fills up during the write would.
  LedgerFileLinux file(folder_);
  ASSERT_TRUE(file.Replace("old\n"));
  const int code = RunInChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return kChildSkip;
    const LedgerWrite replaced = LedgerFileLinux(folder_).Replace(std::string(100000, 'n'));
    if (replaced) return 1;
    return replaced.reason == std::strerror(EFBIG) ? 0 : 2;
  });
  ASSERT_NE(code, kChildSkip) << "setrlimit refused";
  EXPECT_EQ(code, 0) << "1: the replacement was reported written, 2: not for its reason";
  EXPECT_EQ(Bytes(file.Read()), "old\n");
  EXPECT_TRUE(Temporaries(folder_).empty());
}

// Run in a child: becomes an ordinary user (nobody) when root, who is never refused, and
// tries everything on the ledger in `folder`, which holds "old\n" that this user may read but
// not replace: the folders are given to nobody (another user's are not used at all) and the
// ledger's folder made read-only for its owner (an ordinary user running the tests takes the
// folder's write right away from itself). 0 when every write was refused and the read went
// through.
int ActAsAnOrdinaryUser(const std::string& folder) {
  if (::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
    const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
    const std::string parent = fs::path(folder).parent_path().string();
    if (::chown(parent.c_str(), uid, static_cast<gid_t>(-1)) != 0 ||
        ::chown(folder.c_str(), uid, static_cast<gid_t>(-1)) != 0 || ::setgroups(0, nullptr) != 0 ||
        ::setgid(gid) != 0 || ::setuid(uid) != 0) {
      return kChildSkip;
    }
  }
  if (::chmod(folder.c_str(), 0555) != 0) return kChildSkip;
  LedgerFileLinux refused(folder);
  if (Bytes(refused.Read()) != "old\n") return 1;
  const LedgerWrite replaced = refused.Replace("new\n");
  if (replaced || replaced.reason != std::strerror(EACCES)) return 2;
  if (refused.KeepAside()) return 3;
  if (refused.TryLock()) return 4;  // the lock file cannot be made either
  return 0;
}

TEST_F(LedgerFileLinuxTest, AFolderTheUserMayNotWriteLeavesTheOldFile) {
  LedgerFileLinux file(folder_);
  ASSERT_TRUE(file.Replace("old\n"));
  ASSERT_TRUE(file.KeepAside());
  // Others may enter the folders and read the file, but not write in the folder.
  ::chmod(root_.c_str(), 0755);
  ::chmod(folder_.c_str(), 0755);
  ::chmod(File().c_str(), 0644);
  const int code = RunInChild([&] { return ActAsAnOrdinaryUser(folder_); });
  ASSERT_NE(code, kChildSkip) << "could not become an ordinary user";
  EXPECT_EQ(code, 0);
  // The folders the test's own again, as the test made them.
  ::chown(root_.c_str(), ::geteuid(), static_cast<gid_t>(-1));
  ::chown(folder_.c_str(), ::geteuid(), static_cast<gid_t>(-1));
  ::chmod(folder_.c_str(), 0755);
  EXPECT_EQ(Bytes(file.Read()), "old\n");
  EXPECT_TRUE(Temporaries(folder_).empty());
  EXPECT_EQ(Names(folder_).size(), 2U) << "the file and the one copy kept aside";
}

// Runs `body` in a child with a mount namespace of its own, so that the mounts it makes vanish
// with it; kChildSkip where the namespace or a mount could not be made. A test calls it only
// where testing::WhyNoNamespaces() finds nothing missing, so kChildSkip is a failure.
int RunInMountNamespace(const std::function<int()>& body) {
  return RunInChild([&]() -> int {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return kChildSkip;
    }
    return body();
  });
}

TEST_F(LedgerFileLinuxTest, AReadOnlyFolderLeavesTheOldFile) {
  if (const std::string why = testing::WhyNoNamespaces(); !why.empty()) GTEST_SKIP() << why;
  LedgerFileLinux file(folder_);
  ASSERT_TRUE(file.Replace("old\n"));
  const int code = RunInMountNamespace([&] {
    // The folder bound onto itself, then made read-only: EROFS for every write there.
    if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
            0) {
      return kChildSkip;
    }
    LedgerFileLinux read_only(folder_);
    const LedgerWrite replaced = read_only.Replace("new\n");
    if (replaced || replaced.reason != std::strerror(EROFS)) return 1;
    if (read_only.KeepAside()) return 2;
    if (Bytes(read_only.Read()) != "old\n") return 3;
    return 0;
  });
  ASSERT_NE(code, kChildSkip) << "no private mount namespace or bind mount could be made";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Bytes(file.Read()), "old\n");
  EXPECT_EQ(Names(folder_), std::vector<std::string>{"ledger.csv"});
}

TEST_F(LedgerFileLinuxTest, AFullDiskLeavesTheOldFile) {
  if (const std::string why = testing::WhyNoNamespaces(); !why.empty()) GTEST_SKIP() << why;
  fs::create_directories(folder_);
  const int code = RunInMountNamespace([&] {
    // A 64 KiB file system in place of the folder, seen only by this child.
    if (::mount("ombrisk-full", folder_.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
      return kChildSkip;
    }
    LedgerFileLinux file(folder_);
    const std::string old(20000, 'o');
    if (!file.Replace(old)) return 1;
    // The new file does not fit beside the old one: ENOSPC part way through.
    const LedgerWrite replaced = file.Replace(std::string(60000, 'n'));
    if (replaced || replaced.reason != std::strerror(ENOSPC)) return 2;
    if (Bytes(file.Read()) != old) return 3;
    if (!Temporaries(folder_).empty()) return 4;
    // Nor does a copy kept aside of a file larger than what is left.
    if (!file.Replace(std::string(40000, 'o'))) return 5;
    if (file.KeepAside()) return 6;
    if (Names(folder_) != std::vector<std::string>{"ledger.csv"}) return 7;
    return 0;
  });
  ASSERT_NE(code, kChildSkip) << "no private mount namespace or tmpfs mount could be made";
  EXPECT_EQ(code, 0);
}

// --- copies kept aside --------------------------------------------------------------------

std::string Stamp(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// The contents of the copies kept aside in `folder` other than the `older` ones, which must be
// as they were.
std::multiset<std::string> NewCopiesAside(const std::string& folder,
                                          const std::map<std::string, std::string>& older) {
  const std::regex form(R"(ledger\.csv\.damaged-\d{8}-\d{6}(-\d+)?)");
  std::multiset<std::string> kept;
  for (const std::string& name : Names(folder)) {
    if (name == "ledger.csv") continue;
    EXPECT_TRUE(std::regex_match(name, form)) << name;
    const std::string content = Slurp(fs::path(folder) / name);
    if (const auto it = older.find(name); it != older.end()) {
      EXPECT_EQ(content, it->second) << name << " was overwritten";
    } else {
      kept.insert(content);
    }
  }
  return kept;
}

TEST_F(LedgerFileLinuxTest, CopiesKeptAsideNeverOverwriteOneAnother) {
  LedgerFileLinux file(folder_);
  EXPECT_FALSE(file.KeepAside()) << "there is no file to keep";
  ASSERT_TRUE(file.Replace("first\n"));
  // Older copies under the names this second and the next would give (as many as are kept
  // beside a new one).
  std::map<std::string, std::string> older;
  const std::time_t now = std::time(nullptr);
  older["ledger.csv.damaged-" + Stamp(now)] = "older copy\n";
  older["ledger.csv.damaged-" + Stamp(now + 1)] = "older copy a second on\n";
  ASSERT_EQ(older.size() + 1, LedgerFileLinux::kKeptAside);
  for (const auto& [name, content] : older) Put(folder_ + "/" + name, content);

  ASSERT_TRUE(file.KeepAside());
  EXPECT_EQ(NewCopiesAside(folder_, older), (std::multiset<std::string>{"first\n"}));
  EXPECT_EQ(Bytes(file.Read()), "first\n") << "the file itself stays";
}

// The same damage is kept once, however often it is met (a file that cannot be rewritten is
// met again at every start); only the newest copies stay, and nothing else in the folder goes.
TEST_F(LedgerFileLinuxTest, CopiesKeptAsideAreOnePerDamageAndBoundedInNumber) {
  LedgerFileLinux file(folder_);
  fs::create_directories(folder_);
  const std::vector<std::string> older = {
      "ledger.csv.damaged-20200101-000000-10",  // after -9 of the same second, not before -2
      "ledger.csv.damaged-20200101-000000-2",
      "ledger.csv.damaged-20200101-000000-9",
  };
  for (const std::string& name : older) Put(folder_ + "/" + name, name + "\n");
  // Not copies of ours: never counted, never removed.
  const std::vector<std::string> foreign = {"ledger.csv.damaged-notes.txt",
                                            "ledger.csv.damaged-2020-01-01"};
  for (const std::string& name : foreign) Put(folder_ + "/" + name, "mine\n");
  const auto copies = [this] {
    std::vector<std::string> contents;  // by name: the older ones first
    for (const std::string& name : Names(folder_)) {
      if (std::regex_match(name, std::regex(R"(ledger\.csv\.damaged-\d{8}-\d{6}(-\d+)?)"))) {
        contents.push_back(Slurp(folder_ + "/" + name));
      }
    }
    return contents;
  };
  struct Step {
    std::string damage;                   // the file kept aside
    std::multiset<std::string> expected;  // the copies' contents after it
  };
  const std::vector<Step> steps{
      // equal to a copy kept: nothing new, nothing removed
      {"ledger.csv.damaged-20200101-000000-9\n",
       {"ledger.csv.damaged-20200101-000000-2\n", "ledger.csv.damaged-20200101-000000-9\n",
        "ledger.csv.damaged-20200101-000000-10\n"}},
      {"first\n",
       {"ledger.csv.damaged-20200101-000000-9\n", "ledger.csv.damaged-20200101-000000-10\n",
        "first\n"}},
      {"first\n",
       {"ledger.csv.damaged-20200101-000000-9\n", "ledger.csv.damaged-20200101-000000-10\n",
        "first\n"}},
      {"second\n", {"ledger.csv.damaged-20200101-000000-10\n", "first\n", "second\n"}},
      {"first\n", {"ledger.csv.damaged-20200101-000000-10\n", "first\n", "second\n"}},
      {"third\n", {"first\n", "second\n", "third\n"}},
      {"", {"second\n", "third\n", ""}},
      {"", {"second\n", "third\n", ""}},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1) + ": \"" + steps[i].damage + "\"");
    ASSERT_TRUE(file.Replace(steps[i].damage));
    ASSERT_TRUE(file.KeepAside());
    const std::vector<std::string> found = copies();
    EXPECT_EQ(std::multiset<std::string>(found.begin(), found.end()), steps[i].expected);
    EXPECT_LE(found.size(), LedgerFileLinux::kKeptAside);
    for (const std::string& name : foreign) EXPECT_EQ(Slurp(folder_ + "/" + name), "mine\n");
  }
}

TEST_F(LedgerFileLinuxTest, TakingTheLockClearsTemporariesAKilledWriterLeft) {
  fs::create_directories(folder_);
  Put(folder_ + "/ledger.csv.tmp-a1B2c3", "half a ledg");  // what a kill leaves
  Put(folder_ + "/ledger.csv.tmp-notours", "kept");        // not a name we make
  Put(folder_ + "/notes.txt", "kept");
  fs::create_directory(folder_ + "/ledger.csv.tmp-dir123");  // not a file we make
  LedgerFileLinux reader(folder_);
  EXPECT_EQ(Bytes(reader.Read()), std::nullopt);
  EXPECT_EQ(Temporaries(folder_).size(), 3U) << "a reader removes nothing";
  LedgerFileLinux writer(folder_);
  ASSERT_TRUE(writer.TryLock());
  EXPECT_EQ(Names(folder_),
            (std::vector<std::string>{"ledger.csv.tmp-dir123", "ledger.csv.tmp-notours",
                                      "ledger.lock", "notes.txt"}));
}

// --- the writer killed at any moment ------------------------------------------------------

std::uint32_t Check(const std::string& text) {
  std::uint32_t sum = 2166136261U;  // FNV-1a
  for (const char c : text) sum = (sum ^ static_cast<unsigned char>(c)) * 16777619U;
  return sum;
}

std::string Hex(std::uint32_t value) {
  char text[16] = {};
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// Version n: n lines "line,<n>,<i>,<check>", then the trailer "end,<n>,<check>".
std::string Version(std::uint32_t n) {
  std::string text;
  for (std::uint32_t i = 1; i <= n; ++i) {
    const std::string key = std::to_string(n) + "," + std::to_string(i);
    text += "line," + key + "," + Hex(Check(key)) + "\n";
  }
  const std::string key = "end," + std::to_string(n);
  return text + key + "," + Hex(Check(key)) + "\n";
}

// The version a text is, when it is one whole and nothing else.
std::optional<std::uint32_t> Parse(const std::string& text) {
  const std::size_t trailer = text.rfind("end,");
  if (trailer == std::string::npos) return std::nullopt;
  const std::size_t comma = text.find(',', trailer + 4);
  if (comma == std::string::npos) return std::nullopt;
  const unsigned long n = std::strtoul(text.c_str() + trailer + 4, nullptr, 10);
  if (n > 1000000) return std::nullopt;
  const auto version = static_cast<std::uint32_t>(n);
  if (text != Version(version)) return std::nullopt;
  return version;
}

TEST(LedgerVersionForm, ParsesOnlyAWholeVersion) {
  EXPECT_EQ(Parse(Version(0)), 0U);
  EXPECT_EQ(Parse(Version(7)), 7U);
  const std::string seven = Version(7);
  EXPECT_EQ(Parse(seven.substr(0, seven.size() - 1)), std::nullopt);
  EXPECT_EQ(Parse(Version(6).substr(0, 40) + Version(7)), std::nullopt);
  EXPECT_EQ(Parse(seven + "x"), std::nullopt);
  std::string flipped = seven;
  flipped[10] = flipped[10] == '1' ? '2' : '1';
  EXPECT_EQ(Parse(flipped), std::nullopt);
  EXPECT_EQ(Parse(""), std::nullopt);
  EXPECT_EQ(Parse(std::string(seven.size(), '\0')), std::nullopt);
}

// The writer: takes the lock, goes on from the version on the disk (and says so: the first
// message is the version it found), and replaces the file with the next version again and
// again, telling the parent each version that was written.
[[noreturn]] void Writer(const std::string& folder, int acknowledge) {
  LedgerFileLinux file(folder);
  if (!file.TryLock()) ::_exit(3);
  std::uint32_t version = 0;
  if (const auto bytes = Bytes(file.Read())) {
    const auto parsed = Parse(*bytes);
    if (!parsed) ::_exit(4);
    version = *parsed;
  }
  if (::write(acknowledge, &version, sizeof version) != sizeof version) ::_exit(6);
  for (;;) {
    ++version;
    if (!file.Replace(Version(version))) ::_exit(5);
    if (::write(acknowledge, &version, sizeof version) != sizeof version) ::_exit(6);
  }
}

// One writer's life: forked, killed `delay_us` after it began writing, reaped.
struct WriterLife {
  bool killed = false;  // by the kill; false when it stopped by itself (see Writer's codes)
  int exit_code = -1;
  std::uint32_t found = 0;                  // the version it found on the disk
  std::vector<std::uint32_t> acknowledged;  // the versions it wrote, in order
};

WriterLife KillAWriter(const std::string& folder, long delay_us) {
  WriterLife life;
  int fds[2] = {-1, -1};
  if (::pipe2(fds, O_CLOEXEC) != 0) return life;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    Writer(folder, fds[1]);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return life;
  }
  // The first message: the writer has the lock and has read the file; it is writing now.
  const bool ready = ::read(fds[0], &life.found, sizeof life.found) == sizeof life.found;
  if (ready && delay_us > 0) ::usleep(static_cast<useconds_t>(delay_us));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  life.killed = ready && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  life.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The writer is gone and its end of the pipe closed: this reads to the end.
  std::uint32_t version = 0;
  while (::read(fds[0], &version, sizeof version) == sizeof version) {
    life.acknowledged.push_back(version);
  }
  ::close(fds[0]);
  return life;
}

// What a kill may leave in the folder: the file whole, at version `acknowledged` or the one
// after it (written, not yet told), and besides it only the lock file and at most the one
// temporary file the kill interrupted. The version found and the temporaries go to `version`
// and `temporaries`.
::testing::AssertionResult LeftWhole(const std::string& folder, std::uint32_t acknowledged,
                                     std::uint32_t& version, std::size_t& temporaries) {
  const auto bytes = Bytes(LedgerFileLinux(folder).Read());
  if (!bytes) {
    // Only a writer killed before its first replacement leaves no file.
    if (acknowledged > 0) return ::testing::AssertionFailure() << "no file";
    version = 0;
  } else if (const auto parsed = Parse(*bytes)) {
    version = *parsed;
  } else {
    return ::testing::AssertionFailure() << "a damaged file:\n" << bytes->substr(0, 200);
  }
  if (version < acknowledged || version > acknowledged + 1) {
    return ::testing::AssertionFailure()
           << "version " << version << " on the disk, " << acknowledged << " acknowledged";
  }
  temporaries = Temporaries(folder).size();
  if (temporaries > 1) {
    return ::testing::AssertionFailure() << temporaries << " temporary files pile up";
  }
  for (const std::string& name : Names(folder)) {
    if (name != "ledger.csv" && name != "ledger.lock" && !name.starts_with("ledger.csv.tmp-")) {
      return ::testing::AssertionFailure() << "a stray file " << name;
    }
  }
  return ::testing::AssertionSuccess();
}

// The delay before a kill, in microseconds: spread evenly over the logarithm from 20 us to
// 200 ms, so that kills land before the first replacement, inside one and after many, whether
// a replacement (its syncs) takes a fraction of a millisecond or, on a loaded machine, tens.
long DrawDelay(std::mt19937& random) {
  std::uniform_real_distribution<double> exponent(std::log(20.0), std::log(200000.0));
  return std::lround(std::exp(exponent(random)));
}

TEST_F(LedgerFileLinuxTest, AWriterKilledAtAnyMomentLeavesAWholeFile) {
  // At least kKills kills, and more until enough of them came after an acknowledged write and
  // enough inside a replacement; never more than kMostKills.
  constexpr std::size_t kKills = 200;
  constexpr std::size_t kMostKills = 2000;
  constexpr std::size_t kAfterAWrite = 50;
  constexpr std::size_t kInsideOne = 20;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  fs::create_directories(folder_);

  std::uint32_t on_disk = 0;
  std::size_t kills = 0;
  std::size_t after_a_write = 0;  // kills that came after the writer acknowledged a replacement
  std::size_t interrupted = 0;    // kills that left a temporary file
  std::size_t writes = 0;
  while (kills < kMostKills &&
         (kills < kKills || after_a_write < kAfterAWrite || interrupted < kInsideOne)) {
    const long delay = DrawDelay(random);
    const WriterLife life = KillAWriter(folder_, delay);
    ASSERT_TRUE(life.killed) << "the writer stopped by itself, code " << life.exit_code
                             << ", at kill " << kills;
    EXPECT_EQ(life.found, on_disk) << "kill " << kills;
    writes += life.acknowledged.size();
    if (!life.acknowledged.empty()) ++after_a_write;
    const std::uint32_t acknowledged =
        life.acknowledged.empty() ? on_disk : life.acknowledged.back();
    std::size_t temporaries = 0;
    ASSERT_TRUE(LeftWhole(folder_, acknowledged, on_disk, temporaries))
        << "kill " << kills << ", " << delay << " us after the writer began";
    if (temporaries > 0) ++interrupted;
    ++kills;
  }
  std::printf("%zu kills: %zu after a write, %zu inside one, %zu replacements acknowledged\n",
              kills, after_a_write, interrupted, writes);
  // Kills that all came too early or too late would have tested nothing.
  EXPECT_GE(after_a_write, kAfterAWrite) << "of " << kills << " kills";
  EXPECT_GE(interrupted, kInsideOne) << "of " << kills << " kills";
  // The next writer's lock clears what the last kill left.
  LedgerFileLinux last(folder_);
  ASSERT_TRUE(last.TryLock());
  EXPECT_TRUE(Temporaries(folder_).empty());
  EXPECT_EQ(Bytes(last.Read()), Version(on_disk));
}

// --- where the file is --------------------------------------------------------------------

// Sets variables for one test and puts back what was there.
class Environment {
 public:
  Environment() {
    for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
      if (const char* value = std::getenv(name)) saved_[name] = value;
    }
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;
  ~Environment() {
    for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
      const auto it = saved_.find(name);
      if (it == saved_.end()) {
        ::unsetenv(name);
      } else {
        ::setenv(name, it->second.c_str(), 1);
      }
    }
  }
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

 private:
  std::map<std::string, std::string> saved_;
};

TEST(LedgerFileLinuxFolder, FollowsTheXdgDataHomeRules) {
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  const std::string account_home = user->pw_dir;
  struct Case {
    const char* what;
    std::optional<std::string> xdg_data_home;
    std::optional<std::string> home;
    std::string folder;
  };
  const std::vector<Case> cases = {
      {"set and absolute", "/srv/data", "/home/anna", "/srv/data/Vellicor"},
      {"with a trailing slash", "/srv/data/", "/home/anna", "/srv/data/Vellicor"},
      {"the root", "/", "/home/anna", "/Vellicor"},
      {"unset", std::nullopt, "/home/anna", "/home/anna/.local/share/Vellicor"},
      {"empty", "", "/home/anna", "/home/anna/.local/share/Vellicor"},
      {"relative, so ignored", "data", "/home/anna", "/home/anna/.local/share/Vellicor"},
      {"no HOME", std::nullopt, std::nullopt, account_home + "/.local/share/Vellicor"},
      {"a relative HOME", std::nullopt, "anna", account_home + "/.local/share/Vellicor"},
  };
  const Environment restore;
  for (const Case& c : cases) {
    Environment::Set("XDG_DATA_HOME", c.xdg_data_home);
    Environment::Set("HOME", c.home);
    const LedgerFileLinux file;
    EXPECT_EQ(file.Folder(), c.folder) << c.what;
    EXPECT_EQ(file.Path(), c.folder + "/ledger.csv") << c.what;
    EXPECT_EQ(XdgDataHome(), fs::path(c.folder).parent_path().string()) << c.what;
  }
}

TEST_F(LedgerFileLinuxTest, TheDefaultFileIsWrittenUnderTheDataHome) {
  const Environment restore;
  Environment::Set("XDG_DATA_HOME", root_ + "/data");
  LedgerFileLinux file;
  ASSERT_TRUE(file.Replace("d\n"));
  EXPECT_EQ(Slurp(root_ + "/data/Vellicor/ledger.csv"), "d\n");
}

// --- what stands in the folder cannot hurt it ----------------------------------------------

using LockKind = LedgerLock::Outcome;

// A try at the lock and the system's words, for comparing whole.
struct LockOutcome {
  LockKind kind;
  std::string reason;
  explicit LockOutcome(const LedgerLock& lock) : kind(lock.outcome), reason(lock.reason) {}
  LockOutcome(LockKind k, std::string r) : kind(k), reason(std::move(r)) {}
  friend bool operator==(const LockOutcome&, const LockOutcome&) = default;
  friend std::ostream& operator<<(std::ostream& out, const LockOutcome& o) {
    return out << static_cast<int>(o.kind) << " \"" << o.reason << '"';
  }
};

// Runs `body` in a child that SIGALRM ends after `seconds`: a call that waits for ever fails
// the test instead of hanging it. -1 when the child was ended so.
int RunWithin(unsigned seconds, const std::function<int()>& body) {
  return RunInChild([&] {
    ::signal(SIGALRM, SIG_DFL);
    ::alarm(seconds);
    return body();
  });
}

TEST_F(LedgerFileLinuxTest, TheLockIsHeldOnlyWhenAnotherHoldsIt) {
  LedgerFileLinux first(folder_);
  EXPECT_EQ(LockOutcome(first.TryLock()), (LockOutcome{LockKind::kTaken, ""}));
  EXPECT_EQ(LockOutcome(LedgerFileLinux(folder_).TryLock()), (LockOutcome{LockKind::kHeld, ""}));
  const LockHolder holder(folder_);
  EXPECT_FALSE(holder.Locked());
}

// A link at the file's or the lock's place is never followed: its target (the user's own file
// elsewhere, or a name a dangling link points to) is never read, written, copied or made.
TEST_F(LedgerFileLinuxTest, LinksAtTheFilesPlacesAreNeverFollowed) {
  const std::string target = root_ + "/important.txt";
  const std::string dangling = root_ + "/made-through-a-link";
  const std::string lock = folder_ + "/ledger.lock";
  struct Case {
    const char* what;
    std::string link;
    std::string to;
  };
  const std::vector<Case> cases{
      {"the file, to a file", File(), target},
      {"the file, dangling", File(), dangling},
      {"the lock, to a file", lock, target},
      {"the lock, dangling", lock, dangling},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ::chmod(folder_.c_str(), 0700);
    Put(target, "precious\n");
    ::chmod(target.c_str(), 0644);
    fs::remove(dangling);
    ASSERT_EQ(::symlink(c.to.c_str(), c.link.c_str()), 0);
    const bool at_file = c.link == File();
    {
      LedgerFileLinux file(folder_);
      if (at_file) {
        EXPECT_EQ(Outcome(file.Read()), (Outcome{Kind::kLasting, std::strerror(ELOOP)}));
        const LedgerWrite kept = file.KeepAside();
        EXPECT_FALSE(kept);
        EXPECT_EQ(kept.reason, std::strerror(ELOOP));
        EXPECT_EQ(LockOutcome(file.TryLock()), (LockOutcome{LockKind::kTaken, ""}));
        // A replacement takes the link's place; the target stays as it was.
        ASSERT_TRUE(file.Replace("ledger\n"));
        EXPECT_FALSE(fs::is_symlink(File()));
        EXPECT_EQ(Slurp(File()), "ledger\n");
      } else {
        EXPECT_EQ(LockOutcome(file.TryLock()),
                  (LockOutcome{LockKind::kFailed, std::strerror(ELOOP)}));
        EXPECT_TRUE(fs::is_symlink(lock));
      }
    }
    EXPECT_EQ(Slurp(target), "precious\n");
    EXPECT_EQ(Mode(target), 0644U) << "its rights were changed";
    EXPECT_FALSE(fs::exists(dangling)) << "made through the link";
  }
}

// A FIFO at the file's or the lock's place (anyone could make one where they may write) never
// makes a call wait for a writer that does not come: each is told as a failure.
TEST_F(LedgerFileLinuxTest, AFifoAtTheFilesPlacesNeverHangsAndIsTold) {
  fs::create_directories(folder_);
  ::chmod(folder_.c_str(), 0700);
  const std::string lock = folder_ + "/ledger.lock";
  ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
  int code = RunWithin(5, [&] {
    LedgerFileLinux file(folder_);
    const LedgerRead read = file.Read();
    if (read.outcome != Kind::kLasting || read.reason != std::strerror(EINVAL)) return 1;
    const LedgerWrite kept = file.KeepAside();
    if (kept || kept.reason != std::strerror(EINVAL)) return 2;
    if (!BootIdentityLinux(File()).Current().empty()) return 3;
    return 0;
  });
  EXPECT_EQ(code, 0) << "-1: a call waited on the FIFO at ledger.csv";
  ASSERT_EQ(::unlink(File().c_str()), 0);

  ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
  code = RunWithin(5, [&] {
    const LedgerLock taken = LedgerFileLinux(folder_).TryLock();
    if (taken.outcome != LockKind::kFailed || taken.reason != std::strerror(EINVAL)) return 1;
    return 0;
  });
  EXPECT_EQ(code, 0) << "-1: the lock waited on the FIFO at ledger.lock";
}

// The ledger's folder and the folder above it are used only while they are the user's own and
// nobody else may write in them; otherwise nothing there is opened, made or written, and every
// call says why. The forged ledger and the FIFO at the lock another user could have left there
// are never touched.
TEST_F(LedgerFileLinuxTest, AFolderOthersMayWriteInOrAnotherUsersIsNotUsed) {
  const passwd* nobody = ::getpwnam("nobody");
  const uid_t other = nobody != nullptr ? nobody->pw_uid : 65534;
  const group* nogroup = ::getgrnam("nogroup");
  const gid_t shared_group = nogroup != nullptr ? nogroup->gr_gid : 65534;
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string reason;
    bool needs_root = false;
  };
  const std::vector<Case> cases{
      {"the ledger's folder open to all", [this] { ::chmod(folder_.c_str(), 0777); },
       "others may write in the folder " + folder_ + " (mode 0777)"},
      {"the ledger's folder sticky and open to all", [this] { ::chmod(folder_.c_str(), 01777); },
       "others may write in the folder " + folder_ + " (mode 1777)"},
      {"the ledger's folder open to a group of others",
       [this, shared_group] {
         ASSERT_EQ(::chown(folder_.c_str(), static_cast<uid_t>(-1), shared_group), 0);
         ::chmod(folder_.c_str(), 0770);
       },
       "others may write in the folder " + folder_ + " (mode 0770)", true},
      {"the data folder open to all", [this] { ::chmod(root_.c_str(), 0777); },
       "others may write in the folder " + root_ + " (mode 0777)"},
      {"the ledger's folder another user's",
       [this, other] { ASSERT_EQ(::chown(folder_.c_str(), other, static_cast<gid_t>(-1)), 0); },
       "the folder " + folder_ + " belongs to another user (uid " + std::to_string(other) + ")",
       true},
      {"the data folder another user's",
       [this, other] { ASSERT_EQ(::chown(root_.c_str(), other, static_cast<gid_t>(-1)), 0); },
       "the folder " + root_ + " belongs to another user (uid " + std::to_string(other) + ")",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && ::geteuid() != 0) {
      std::cout << "[  SKIPPED ] " << c.what << ": only root can give a folder to another user\n";
      continue;
    }
    fs::remove_all(folder_);
    ::chmod(root_.c_str(), 0700);
    ASSERT_EQ(::chown(root_.c_str(), ::geteuid(), static_cast<gid_t>(-1)), 0);
    fs::create_directories(folder_);
    ::chmod(folder_.c_str(), 0700);
    Put(File(), kHeaderOfAForgery);
    ASSERT_EQ(::mkfifo((folder_ + "/ledger.lock").c_str(), 0600), 0);
    c.arrange();
    const std::vector<std::string> before = Names(folder_);
    const int code = RunWithin(5, [&] {
      LedgerFileLinux file(folder_);
      const LedgerLock lock = file.TryLock();
      if (lock.outcome != LockKind::kUntrusted || lock.reason != c.reason) return 1;
      const LedgerRead read = file.Read();
      if (read.outcome != Kind::kLasting || read.reason != c.reason || !read.bytes.empty()) {
        return 2;
      }
      const LedgerWrite replaced = file.Replace("mine\n");
      if (replaced || replaced.reason != c.reason) return 3;
      const LedgerWrite kept = file.KeepAside();
      if (kept || kept.reason != c.reason) return 4;
      return 0;
    });
    EXPECT_EQ(code, 0) << "1 lock, 2 read, 3 replace, 4 keep aside; -1: it hung";
    EXPECT_EQ(Names(folder_), before) << "something was made or removed";
    EXPECT_EQ(Slurp(File()), kHeaderOfAForgery);
  }
  ::chmod(root_.c_str(), 0700);
  ::chown(root_.c_str(), ::geteuid(), static_cast<gid_t>(-1));

  // The folder is judged as it stands at each call: put right, it is used.
  fs::remove_all(folder_);
  LedgerFileLinux file(folder_);
  ::chmod(root_.c_str(), 0777);
  EXPECT_EQ(LockOutcome(file.TryLock()).kind, LockKind::kUntrusted);
  EXPECT_FALSE(fs::exists(folder_)) << "made in a folder others may write in";
  ::chmod(root_.c_str(), 0755);
  EXPECT_EQ(LockOutcome(file.TryLock()), (LockOutcome{LockKind::kTaken, ""}));
  EXPECT_EQ(Mode(folder_), 0700U);
}

// Where each user has a group of their own (umask 002), the user's folders are open to that
// group, which is the user alone: such a folder is used. Run where the user's primary group is
// named as the user and lists nobody else (root's "root" on a usual system).
TEST_F(LedgerFileLinuxTest, AFolderOpenOnlyToTheUsersPrivateGroupIsUsed) {
  const passwd* user = ::getpwuid(::geteuid());
  ASSERT_NE(user, nullptr);
  const std::string name = user->pw_name;
  const gid_t own_group = user->pw_gid;
  const group* entry = ::getgrgid(own_group);
  if (entry == nullptr || name != entry->gr_name ||
      (entry->gr_mem[0] != nullptr && (name != entry->gr_mem[0] || entry->gr_mem[1] != nullptr))) {
    GTEST_SKIP() << "the user's primary group is not a group of the user alone";
  }
  fs::create_directories(folder_);
  ASSERT_EQ(::chown(folder_.c_str(), static_cast<uid_t>(-1), own_group), 0);
  ASSERT_EQ(::chown(root_.c_str(), static_cast<uid_t>(-1), own_group), 0);
  ::chmod(root_.c_str(), 0775);
  ::chmod(folder_.c_str(), 0770);
  LedgerFileLinux file(folder_);
  EXPECT_EQ(LockOutcome(file.TryLock()), (LockOutcome{LockKind::kTaken, ""}));
  EXPECT_TRUE(file.Replace("mine\n")) << "a folder of the user's own group was refused";
}

// XDG_DATA_HOME in a folder open to all, where the data folder is still to be made: the folder
// it would be made in is judged too, and nothing is made there.
TEST_F(LedgerFileLinuxTest, NoFolderIsMadeOnTheWayInAFolderOthersMayWriteIn) {
  const Environment restore;
  const std::string shared = root_ + "/shared";
  fs::create_directories(shared);
  ::chmod(shared.c_str(), 01777);
  Environment::Set("XDG_DATA_HOME", shared + "/data/home");
  LedgerFileLinux file;
  EXPECT_EQ(LockOutcome(file.TryLock()),
            (LockOutcome{LockKind::kUntrusted,
                         "others may write in the folder " + shared + " (mode 1777)"}));
  EXPECT_FALSE(file.Replace("x\n"));
  EXPECT_TRUE(Names(shared).empty());
  ::chmod(shared.c_str(), 0700);
  EXPECT_TRUE(file.TryLock());
  EXPECT_EQ(Mode(shared + "/data"), 0700U);
}

// A read-only folder without a lock file: the lock cannot be made, which is a failure with the
// system's words and never "another copy holds it".
TEST_F(LedgerFileLinuxTest, AReadOnlyFolderWithoutALockFileIsAFailureToLock) {
  if (const std::string why = testing::WhyNoNamespaces(); !why.empty()) GTEST_SKIP() << why;
  LedgerFileLinux file(folder_);
  ASSERT_TRUE(file.Replace("old\n"));
  ASSERT_EQ(Names(folder_), std::vector<std::string>{"ledger.csv"});
  const int code = RunInMountNamespace([&] {
    if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
            0) {
      return kChildSkip;
    }
    const LedgerLock lock = LedgerFileLinux(folder_).TryLock();
    if (lock.outcome != LockKind::kFailed) return 1;
    return lock.reason == std::strerror(EROFS) ? 0 : 2;
  });
  ASSERT_NE(code, kChildSkip) << "no mount namespace could be made (unshare or mount refused)";
  EXPECT_EQ(code, 0) << "1: not told as a failure, 2: not with the system's words";
}

// --- the boot ---------------------------------------------------------------------------

TEST(BootIdentityLinux, IsTheKernelsBootId) {
  const std::string raw = Slurp("/proc/sys/kernel/random/boot_id");
  if (raw.empty()) GTEST_SKIP() << "no /proc/sys/kernel/random/boot_id here";
  const BootIdentityLinux boot;
  EXPECT_EQ(boot.Current() + "\n", raw);
  EXPECT_TRUE(
      std::regex_match(boot.Current(), std::regex("[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}")))
      << boot.Current();
  EXPECT_TRUE(boot.SameBoot(boot.Current()));
  EXPECT_TRUE(BootIdentityLinux().SameBoot(boot.Current())) << "read again, the same boot";
  EXPECT_FALSE(boot.SameBoot(""));
  EXPECT_FALSE(boot.SameBoot("00000000-0000-0000-0000-000000000000"));
  EXPECT_FALSE(boot.SameBoot(boot.Current() + "\n"));
}

TEST_F(LedgerFileLinuxTest, BootIdentityTrimsItsFileAndInventsNothing) {
  const std::string path = root_ + "/boot_id";
  Put(path, "  4f1c-boot \n");
  const BootIdentityLinux read(path);
  EXPECT_EQ(read.Current(), "4f1c-boot");
  EXPECT_TRUE(read.SameBoot("4f1c-boot"));

  for (const std::string& content : {std::string(), std::string(" \n\n")}) {
    Put(path, content);
    const BootIdentityLinux empty(path);
    EXPECT_EQ(empty.Current(), "");
    EXPECT_FALSE(empty.SameBoot(""));
  }
  const BootIdentityLinux missing(root_ + "/missing");
  EXPECT_EQ(missing.Current(), "");
  EXPECT_FALSE(missing.SameBoot(""));
  EXPECT_FALSE(missing.SameBoot("4f1c-boot"));
}

}  // namespace
}  // namespace ombrisk
