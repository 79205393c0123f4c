// The ledger's file on Windows: replaced whole under a folder name no code page holds, the
// writer's lock refused to a second holder, copies kept aside that never overwrite one
// another, the old file kept when the rename is refused, and the boot named by its time.
#include "ledger/ledger_file_win32.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include "base/scoped_win32.h"
#include "base/wide_win32.h"

namespace ombrisk {
namespace {

namespace fs = std::filesystem;
// ERROR_STOPPED_ON_SYMLINK ("The create operation stopped after reaching a symbolic link"),
// which mingw-w64's headers do not name.
constexpr DWORD kStoppedOnLink = 681;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    names.push_back(Utf8FromWide(entry.path().filename().wstring()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::size_t Temporaries(const fs::path& folder) {
  const std::vector<std::string> names = Names(folder);
  return static_cast<std::size_t>(std::count_if(names.begin(), names.end(), [](const auto& name) {
    return name.starts_with("ledger.csv.tmp-");
  }));
}

// CreateFileW's handle, null when the open failed.
win32::ScopedHandle Open(const fs::path& path, DWORD access, DWORD share, DWORD disposition) {
  const HANDLE file = CreateFileW(path.c_str(), access, share, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  return win32::ScopedHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

void Put(const fs::path& path, const std::string& content) {
  const win32::ScopedHandle file = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_TRUE(file);
  DWORD written = 0;
  ASSERT_TRUE(
      WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
}

std::string Slurp(const fs::path& path) {
  const win32::ScopedHandle file = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (!file) return "<missing>";
  std::string bytes(1 << 16, '\0');
  DWORD got = 0;
  ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  bytes.resize(got);
  return bytes;
}

// The bytes of a read that went through; nothing otherwise.
std::optional<std::string> Bytes(const LedgerRead& read) {
  if (read.outcome != LedgerRead::Outcome::kRead) return std::nullopt;
  return read.bytes;
}

// The system's words for an error, as FormatMessageW gives them, the line break and the final
// full stop left out.
std::string Words(DWORD error) {
  wchar_t text[512] = {};
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, text, 512, nullptr);
  while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' ||
                        text[length - 1] == L' ' || text[length - 1] == L'.')) {
    --length;
  }
  return Utf8FromWide(std::wstring_view(text, length));
}

class LedgerFileWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0U);
    // Cyrillic and a character outside the Basic Multilingual Plane (a surrogate pair): no
    // ANSI code page holds both, only the W calls get the name right.
    std::wstring name = L"ombrisk-ledger-";
    name += std::to_wstring(GetCurrentProcessId());
    name += L'-';
    name += std::to_wstring(GetTickCount64());
    root_ = fs::path(temp) / name;
    folder_ = root_ / L"Счётчик \U0001F4CA" / L"Vellicor";
  }
  void TearDown() override { RemoveAll(LedgerFileWin32::LongPath(root_.wstring())); }

  // The folder and all in it, by the W calls on the long form, which reach beyond MAX_PATH too.
  static void RemoveAll(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L'\\' + name;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          RemoveAll(path);
        } else {
          DeleteFileW(path.c_str());
        }
      } while (FindNextFileW(search, &found) != FALSE);
      FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
  }

  std::string Folder() const { return Utf8FromWide(folder_.wstring()); }
  fs::path File() const { return folder_ / L"ledger.csv"; }

  fs::path root_;
  fs::path folder_;
};

TEST_F(LedgerFileWin32Test, ReplaceThenReadGivesBackTheBytesUnderANonAsciiFolder) {
  const std::vector<std::string> contents = {
      "date,interface,received,sent\r\n2026-12-14,eth0,1,2\r\n",
      std::string("NUL\0inside", 10),
      "Принято: 1 ГБ\n",
      "",
      std::string(3U << 20U, 'x'),  // more than one write's chunk
  };
  LedgerFileWin32 file(Folder());
  EXPECT_EQ(file.Folder(), Folder());
  EXPECT_EQ(file.Path(), Folder() + "\\ledger.csv");
  EXPECT_EQ(Bytes(file.Read()), std::nullopt);
  EXPECT_FALSE(fs::exists(root_)) << "a read made the folder";
  for (const std::string& content : contents) {
    ASSERT_TRUE(file.Replace(content)) << content.size() << " bytes";
    EXPECT_EQ(Bytes(file.Read()), content);
    EXPECT_EQ(Bytes(LedgerFileWin32(Folder()).Read()), content);
    EXPECT_EQ(Names(folder_), std::vector<std::string>{"ledger.csv"}) << "a temporary stayed";
  }
  // The name on the disk is the one asked for, character for character.
  EXPECT_TRUE(fs::is_regular_file(root_ / L"Счётчик \U0001F4CA" / L"Vellicor" / L"ledger.csv"));
}

TEST_F(LedgerFileWin32Test, AnOldFileHeldOpenByAnotherProgramStaysWhenTheRenameIsRefused) {
  LedgerFileWin32 file(Folder());
  ASSERT_TRUE(file.Replace("old\n"));
  {
    // Another program reading the file without letting it be deleted or renamed over.
    const win32::ScopedHandle held = Open(File(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_TRUE(held);
    EXPECT_FALSE(file.Replace("new\n"));
    EXPECT_EQ(Bytes(file.Read()), "old\n") << "a reader that shares reading still reads";
    EXPECT_EQ(Temporaries(folder_), 0U);
  }
  ASSERT_TRUE(file.Replace("new\n"));
  EXPECT_EQ(Bytes(file.Read()), "new\n");
}

// Another program holding the file without sharing it (a spreadsheet, a virus scanner): the
// read is tried again a few times, then given back as a failure that can pass; a hold that
// ends while it is being tried again lets the read through.
TEST_F(LedgerFileWin32Test, AFileHeldWithoutSharingIsAFailureThatCanPass) {
  ASSERT_TRUE(LedgerFileWin32(Folder()).Replace("old\n"));
  win32::ScopedHandle held = Open(File(), GENERIC_READ, 0, OPEN_EXISTING);
  ASSERT_TRUE(held);
  int pauses = 0;
  LedgerFileWin32 waits(Folder(), [&pauses] { ++pauses; });
  const LedgerRead refused = waits.Read();
  EXPECT_EQ(refused.outcome, LedgerRead::Outcome::kPassing);
  EXPECT_EQ(refused.reason, Words(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(refused.reason.empty());
  EXPECT_TRUE(refused.bytes.empty());
  EXPECT_EQ(pauses, LedgerFileWin32::kReadTries - 1) << "tried again between the tries";

  // The other program lets go during the second pause: the third try reads the file.
  pauses = 0;
  LedgerFileWin32 let_go(Folder(), [&] {
    if (++pauses == 2) held.Reset(nullptr);
  });
  const LedgerRead read = let_go.Read();
  EXPECT_EQ(read.outcome, LedgerRead::Outcome::kRead) << read.reason;
  EXPECT_EQ(read.bytes, "old\n");
  EXPECT_EQ(pauses, 2);
  // A file that is simply there is read at once.
  pauses = 0;
  EXPECT_EQ(Bytes(let_go.Read()), "old\n");
  EXPECT_EQ(pauses, 0);
}

TEST_F(LedgerFileWin32Test, ReadTellsNoFileFromAFailureThatWillNotPass) {
  LedgerFileWin32 file(Folder());
  const LedgerRead missing = file.Read();  // not even the folder
  EXPECT_EQ(missing.outcome, LedgerRead::Outcome::kNoFile);
  EXPECT_EQ(missing.reason, "");
  fs::create_directories(File() / L"inside");  // a folder by the file's name
  const LedgerRead folder = file.Read();
  EXPECT_EQ(folder.outcome, LedgerRead::Outcome::kLasting);
  EXPECT_EQ(folder.reason, Words(ERROR_ACCESS_DENIED));
  const LedgerWrite replaced = file.Replace("x\n");
  EXPECT_FALSE(replaced);
  EXPECT_EQ(replaced.reason, Words(ERROR_ACCESS_DENIED));
}

TEST_F(LedgerFileWin32Test, ReplaceRefusesWhatCannotBeWrittenOrReadBack) {
  LedgerFileWin32 file(Folder());
  ASSERT_TRUE(file.Replace("kept\n"));
  EXPECT_FALSE(file.Replace(std::string(LedgerFileWin32::kMaxBytes + 1, 'x')));
  EXPECT_EQ(Bytes(file.Read()), "kept\n");

  // The file's name held by a folder: nothing to read, nothing renamed over it.
  const std::string other = Utf8FromWide((root_ / L"other").wstring());
  fs::create_directories(root_ / L"other" / L"ledger.csv" / L"inside");
  LedgerFileWin32 blocked(other);
  EXPECT_EQ(Bytes(blocked.Read()), std::nullopt);
  EXPECT_FALSE(blocked.Replace("x\n"));
  EXPECT_EQ(Names(root_ / L"other"), std::vector<std::string>{"ledger.csv"});

  // A folder that cannot be made: its parent is a file.
  Put(root_ / L"plain", "a file");
  LedgerFileWin32 nowhere(Utf8FromWide((root_ / L"plain" / L"Vellicor").wstring()));
  // A lock that cannot be made is a failure with the system's words, not another holder.
  const LedgerLock lock = nowhere.TryLock();
  EXPECT_EQ(lock.outcome, LedgerLock::Outcome::kFailed);
  EXPECT_FALSE(lock.reason.empty());
  EXPECT_NE(lock.reason.find_first_not_of("0123456789 error"), std::string::npos) << lock.reason;
  EXPECT_FALSE(nowhere.Replace("x\n"));
  EXPECT_FALSE(nowhere.KeepAside());
  EXPECT_EQ(Slurp(root_ / L"plain"), "a file");
}

TEST_F(LedgerFileWin32Test, ASecondHolderIsRefusedTheLockUntilTheFirstGoes) {
  auto first = std::make_unique<LedgerFileWin32>(Folder());
  ASSERT_TRUE(first->TryLock());
  EXPECT_TRUE(first->TryLock()) << "taken again by its holder";
  LedgerFileWin32 second(Folder());
  const LedgerLock refused = second.TryLock();
  EXPECT_EQ(refused.outcome, LedgerLock::Outcome::kHeld) << refused.reason;
  EXPECT_EQ(refused.reason, "");
  // Any other open of the lock file is refused too, as another process's would be.
  const win32::ScopedHandle other =
      Open(folder_ / L"ledger.lock", GENERIC_READ,
           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  const DWORD error = GetLastError();
  EXPECT_FALSE(other);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // The refused one still reads what the holder writes.
  ASSERT_TRUE(first->Replace("a\n"));
  EXPECT_EQ(Bytes(second.Read()), "a\n");
  first.reset();
  EXPECT_TRUE(second.TryLock());
  EXPECT_FALSE(LedgerFileWin32(Folder()).TryLock());
}

TEST_F(LedgerFileWin32Test, TakingTheLockClearsTemporariesAKilledWriterLeft) {
  fs::create_directories(folder_);
  Put(folder_ / L"ledger.csv.tmp-1f4-9a3c-1", "half a ledg");  // what a kill leaves
  Put(folder_ / L"ledger.csv.tmp-1f4-9a3c-2", "still being written");
  Put(folder_ / L"notes.txt", "kept");
  // A writer at work keeps its temporary open: it cannot be removed under it.
  const win32::ScopedHandle writing =
      Open(folder_ / L"ledger.csv.tmp-1f4-9a3c-2", GENERIC_WRITE, 0, OPEN_EXISTING);
  ASSERT_TRUE(writing);
  LedgerFileWin32 reader(Folder());
  EXPECT_EQ(Bytes(reader.Read()), std::nullopt);
  EXPECT_EQ(Temporaries(folder_), 2U) << "a reader removes nothing";
  LedgerFileWin32 writer(Folder());
  ASSERT_TRUE(writer.TryLock());
  EXPECT_EQ(Names(folder_),
            (std::vector<std::string>{"ledger.csv.tmp-1f4-9a3c-2", "ledger.lock", "notes.txt"}));
}

std::string Stamp(std::time_t when) {
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", std::localtime(&when));
  return text;
}

TEST_F(LedgerFileWin32Test, CopiesKeptAsideNeverOverwriteOneAnother) {
  LedgerFileWin32 file(Folder());
  EXPECT_FALSE(file.KeepAside()) << "there is no file to keep";
  ASSERT_TRUE(file.Replace("first\n"));
  // Older copies under the names this second and the next would give (as many as are kept
  // beside a new one).
  std::map<std::string, std::string> older;
  const std::time_t now = std::time(nullptr);
  for (std::time_t when = now; when < now + 2; ++when) {
    std::string name = "ledger.csv.damaged-";
    name += Stamp(when);
    std::string content = "older copy ";
    content += Stamp(when);
    older[name] = content;
  }
  for (const auto& [name, content] : older) Put(folder_ / WideFromUtf8(name), content);

  ASSERT_EQ(older.size() + 1, LedgerFileWin32::kKeptAside);

  ASSERT_TRUE(file.KeepAside());
  const std::time_t after = std::time(nullptr);

  std::multiset<std::string> kept;
  for (const std::string& name : Names(folder_)) {
    if (name == "ledger.csv") continue;
    ASSERT_TRUE(name.starts_with("ledger.csv.damaged-")) << name;
    const std::string content = Slurp(folder_ / WideFromUtf8(name));
    if (const auto it = older.find(name); it != older.end()) {
      EXPECT_EQ(content, it->second) << name << " was overwritten";
    } else {
      kept.insert(content);
      // The new copy is named by the second it was made in, "-2" after a name taken.
      std::set<std::string> names;
      for (std::time_t when = now; when <= after; ++when) {
        const std::string plain = "ledger.csv.damaged-" + Stamp(when);
        names.insert(older.contains(plain) ? plain + "-2" : plain);
      }
      EXPECT_TRUE(names.contains(name)) << name;
    }
  }
  EXPECT_EQ(kept, (std::multiset<std::string>{"first\n"}));
  EXPECT_EQ(Bytes(file.Read()), "first\n");
}

// The same damage is kept once, however often it is met (a file that cannot be rewritten is
// met again at every start); only the newest copies stay, and nothing else in the folder goes.
TEST_F(LedgerFileWin32Test, CopiesKeptAsideAreOnePerDamageAndBoundedInNumber) {
  LedgerFileWin32 file(Folder());
  fs::create_directories(folder_);
  const std::vector<std::string> older = {
      "ledger.csv.damaged-20200101-000000-10",  // after -9 of the same second, not before -2
      "ledger.csv.damaged-20200101-000000-2",
      "ledger.csv.damaged-20200101-000000-9",
  };
  for (const std::string& name : older) Put(folder_ / WideFromUtf8(name), name + "\n");
  const std::vector<std::string> foreign = {"ledger.csv.damaged-notes.txt",
                                            "ledger.csv.damaged-2020-01-01"};
  for (const std::string& name : foreign) Put(folder_ / WideFromUtf8(name), "mine\n");
  const auto copies = [this, &foreign] {
    std::multiset<std::string> contents;
    for (const std::string& name : Names(folder_)) {
      if (!name.starts_with("ledger.csv.damaged-") ||
          std::find(foreign.begin(), foreign.end(), name) != foreign.end()) {
        continue;
      }
      contents.insert(Slurp(folder_ / WideFromUtf8(name)));
    }
    return contents;
  };
  struct Step {
    std::string damage;
    std::multiset<std::string> expected;
  };
  const std::vector<Step> steps{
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
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + steps[i].damage);
    ASSERT_TRUE(file.Replace(steps[i].damage));
    ASSERT_TRUE(file.KeepAside());
    EXPECT_EQ(copies(), steps[i].expected);
    for (const std::string& name : foreign) {
      EXPECT_EQ(Slurp(folder_ / WideFromUtf8(name)), "mine\n");
    }
  }
}

// A link at the file's or the lock's place is never followed: its target is never read,
// copied or written. Windows opens the link as itself and refuses it (ERROR_STOPPED_ON_SYMLINK);
// Wine, whose links are the host's, may instead find nothing there. Skipped where the system
// makes no links for this user.
TEST_F(LedgerFileWin32Test, LinksAtTheFilesPlacesAreNeverFollowed) {
  fs::create_directories(folder_);
  const fs::path target = root_ / L"important.txt";
  Put(target, "precious\n");
  if (CreateSymbolicLinkW(File().c_str(), target.c_str(), 0) == FALSE) {
    GTEST_SKIP() << "no symbolic link could be made (error " << GetLastError() << ")";
  }
  LedgerFileWin32 file(Folder());
  const LedgerRead read = file.Read();
  EXPECT_NE(read.outcome, LedgerRead::Outcome::kRead) << "read through the link";
  EXPECT_EQ(read.bytes, "");
  if (read.outcome == LedgerRead::Outcome::kLasting) {
    EXPECT_EQ(read.reason, Words(kStoppedOnLink));
  }
  file.KeepAside();
  for (const std::string& name : Names(folder_)) {
    EXPECT_FALSE(name.starts_with("ledger.csv.damaged-")) << "the link's target was copied";
  }
  fs::remove(File());
  // The lock only opens its file, never writes it: Windows refuses the link; Wine follows the
  // host's link when it opens it (told here, for the record), and the target stays all the same.
  if (CreateSymbolicLinkW((folder_ / L"ledger.lock").c_str(), target.c_str(), 0) != FALSE) {
    const LedgerLock lock = file.TryLock();
    if (lock.outcome == LedgerLock::Outcome::kFailed) {
      EXPECT_EQ(lock.reason, Words(kStoppedOnLink));
    } else {
      std::cout << "the lock at a link was taken (outcome " << static_cast<int>(lock.outcome)
                << "): this system followed the link\n";
    }
  }
  EXPECT_EQ(Slurp(target), "precious\n");
}

// A profile or a folder given deep enough that the paths pass MAX_PATH (260 characters, 248 for
// a folder): the folder is made, the file replaced, read, locked and copied aside all the same.
TEST_F(LedgerFileWin32Test, AFolderBeyondMaxPathHoldsTheLedger) {
  fs::path deep = folder_;
  for (int level = 0; level < 6; ++level)
    deep /= std::wstring(50, static_cast<wchar_t>(L'a' + level));
  const std::wstring path = deep.wstring() + L"\\ledger.csv";
  ASSERT_GT(path.size(), 330U);
  LedgerFileWin32 file(Utf8FromWide(deep.wstring()));
  EXPECT_EQ(file.Path(), Utf8FromWide(path));
  ASSERT_TRUE(file.TryLock());
  ASSERT_TRUE(file.Replace("first\n"));
  EXPECT_EQ(Bytes(file.Read()), "first\n");
  ASSERT_TRUE(file.KeepAside());
  ASSERT_TRUE(file.Replace("second\n"));
  EXPECT_EQ(Bytes(LedgerFileWin32(Utf8FromWide(deep.wstring())).Read()), "second\n");
  // On the disk, under the long name itself.
  const DWORD attributes = GetFileAttributesW((L"\\\\?\\" + path).c_str());
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0U);
}

TEST(LedgerFileWin32Folder, PathsTakeTheLongFormOfTheFileCalls) {
  const struct {
    std::wstring path;
    std::wstring long_form;
  } cases[] = {
      {L"C:\\Users\\me\\AppData\\Roaming\\Vellicor",
       L"\\\\?\\C:\\Users\\me\\AppData\\Roaming\\Vellicor"},
      // Made full first: the long form itself takes neither forward slashes nor dot folders.
      {L"C:/Users/me/./old/../Vellicor", L"\\\\?\\C:\\Users\\me\\Vellicor"},
      {L"\\\\server\\share\\Vellicor", L"\\\\?\\UNC\\server\\share\\Vellicor"},
      {L"\\\\?\\C:\\Already\\long", L"\\\\?\\C:\\Already\\long"},
      // A device's path names no file of a drive: it is already its own full form, and "UNC"
      // in front of it would name a share of a server called ".".
      {L"\\\\.\\C:\\Users\\me\\Vellicor", L"\\\\.\\C:\\Users\\me\\Vellicor"},
      {L"\\\\.\\pipe\\ledger", L"\\\\.\\pipe\\ledger"},
      {L"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LedgerFileWin32::LongPath(c.path), c.long_form) << Utf8FromWide(c.path);
  }
  // A relative folder is the current one's.
  wchar_t current[MAX_PATH] = {};
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, current);
  ASSERT_GT(length, 2U);
  std::wstring expected = L"\\\\?\\" + std::wstring(current, length);
  if (expected.back() != L'\\') expected += L'\\';
  EXPECT_EQ(LedgerFileWin32::LongPath(L"Vellicor"), expected + L"Vellicor");
}

TEST(LedgerFileWin32Folder, IsVellicorInTheRoamingApplicationData) {
  wchar_t app_data[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(L"APPDATA", app_data, MAX_PATH);
  ASSERT_GT(length, 0U) << "Wine sets APPDATA for every program";
  const LedgerFileWin32 file;  // made, not used: nothing is written in the real folder
  EXPECT_EQ(file.Folder(), Utf8FromWide(app_data) + "\\Vellicor");
  EXPECT_EQ(file.Path(), Utf8FromWide(app_data) + "\\Vellicor\\ledger.csv");
}

// --- the boot ---------------------------------------------------------------------------

constexpr std::uint64_t kUnixEpoch = 116444736000000000;  // 1970-01-01 in FILETIME's 100 ns
constexpr std::uint64_t kSecond = 10000000;

TEST(BootIdentityWin32, BootTimeIsTheClockLessTheTimeSinceTheBoot) {
  struct Case {
    const char* what;
    std::uint64_t filetime;
    std::uint64_t milliseconds;
    std::int64_t boot;
  };
  const std::vector<Case> cases = {
      {"1000 s after 1970, up 400 s", kUnixEpoch + 1000 * kSecond, 400000, 600},
      {"half a second is rounded down", kUnixEpoch + 1000 * kSecond, 400500, 599},
      {"just up", kUnixEpoch + 1000 * kSecond, 0, 1000},
      {"before 1970, rounded down", kUnixEpoch, 1, -1},
      // 2026-12-14 03:15:00 UTC is day 20801 after 1970-01-01 (56 years, 14 of them leap,
      // 347 days into 2026): 1797218100 s; up three days (259200 s).
      {"up three days in 2026", kUnixEpoch + 1797218100 * kSecond, 259200000, 1796958900},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BootIdentityWin32::BootTime(c.filetime, c.milliseconds), c.boot) << c.what;
  }
}

TEST(BootIdentityWin32, ReadsOnlyWholeNumbersOfSeconds) {
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"1796958900", 1796958900},
      {"0", 0},
      {"-1", -1},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},  // past int64
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5x", std::nullopt},
      {"1.5", std::nullopt},
      {"0x10", std::nullopt},
      {"124592c9-4614-470f-8356-367547662fac", std::nullopt},  // a Linux boot id
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(BootIdentityWin32::ParseBootTime(text), value) << '"' << text << '"';
  }
}

TEST(BootIdentityWin32, TheRunningBootIsTheSameWithinTheMargin) {
  const BootIdentityWin32 boot;
  const std::string current = boot.Current();
  const std::optional<std::int64_t> seconds = BootIdentityWin32::ParseBootTime(current);
  ASSERT_TRUE(seconds.has_value()) << current;
  EXPECT_LE(*seconds, static_cast<std::int64_t>(std::time(nullptr))) << "booted in the future";
  EXPECT_GT(*seconds, 946684800) << "booted before 2000";
  Sleep(1100);
  EXPECT_TRUE(BootIdentityWin32().SameBoot(current)) << "a second later, another object";
  // Read a second apart the boot time may differ by a second; the margin is 60.
  for (const std::int64_t apart : {-30, 30}) {
    EXPECT_TRUE(boot.SameBoot(std::to_string(*seconds + apart))) << apart;
  }
  for (const std::int64_t apart : {-90, 90, -86400}) {
    EXPECT_FALSE(boot.SameBoot(std::to_string(*seconds + apart))) << apart;
  }
  for (const char* text : {"", "yesterday", " 1", "-9223372036854775807"}) {
    EXPECT_FALSE(boot.SameBoot(text)) << text;
  }
}

}  // namespace
}  // namespace ombrisk
