#include "ledger/ledger_file_linux.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/scoped_linux.h"
#include "persist/xdg_linux.h"

namespace ombrisk {
namespace {

constexpr std::string_view kFileName = "ledger.csv";
constexpr std::string_view kLockName = "ledger.lock";
// mkostemp's six characters follow; only names of exactly this form are ever removed.
constexpr std::string_view kTemporaryPrefix = "ledger.csv.tmp-";
constexpr std::string_view kAsidePrefix = "ledger.csv.damaged-";
constexpr std::size_t kChunk = 64U << 10U;
// Copies kept aside within one second beyond this many are refused rather than searched for.
constexpr int kMaxAsideCopies = 1000;
// "YYYYMMDD-HHMMSS", the copy's stamp.
constexpr std::size_t kStampSize = 15;

// Writes all of it, through interrupted and short writes.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = ENOSPC;  // 0 for a non-empty write would loop forever
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Reads `fd` to its end into `sink`; false on an error (errno says which) or once more than
// `limit` bytes came (EFBIG).
template <typename Sink>
bool ReadAll(int fd, std::size_t limit, Sink sink) {
  std::vector<char> buffer(kChunk);
  std::size_t total = 0;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    total += static_cast<std::size_t>(got);
    if (total > limit) {
      errno = EFBIG;
      return false;
    }
    if (!sink(buffer.data(), static_cast<std::size_t>(got))) return false;
  }
}

// False with errno set when `fd` is no regular file: EISDIR for a folder, EINVAL otherwise.
bool IsRegularFile(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  if (S_ISREG(info.st_mode)) return true;
  errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  return false;
}

// The system's words for an error number.
std::string Reason(int error) {
  char text[256] = {};
  // GNU's strerror_r: the text may be a static one rather than `text`.
  return ::strerror_r(error, text, sizeof text);
}

LedgerWrite Failed(int error) { return {false, Reason(error)}; }

bool CanPass(int error) {
  return error == EINTR || error == EAGAIN || error == EWOULDBLOCK || error == EBUSY ||
         error == ENFILE || error == EMFILE || error == ENOMEM || error == ETIMEDOUT;
}

// Opens a regular file without following a link at its place (ELOOP) and without waiting on
// what is no regular file: a FIFO opened to read would wait for a writer, and one opened
// without waiting is then refused by the check. The descriptor waits as usual from then on.
Descriptor OpenRegular(const std::string& path, int flags, mode_t mode = 0) {
  Descriptor fd(::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode));
  if (fd.Get() < 0 || !IsRegularFile(fd.Get())) return Descriptor();
  const int status = ::fcntl(fd.Get(), F_GETFL);
  if (status < 0 || ::fcntl(fd.Get(), F_SETFL, status & ~O_NONBLOCK) != 0) return Descriptor();
  return fd;
}

// One try at the file: its bytes, or the error number.
int ReadOnce(const std::string& path, std::size_t limit, std::string& bytes) {
  const Descriptor fd = OpenRegular(path, O_RDONLY);
  if (fd.Get() < 0) return errno;
  bytes.clear();
  // Room for the whole file at once: grown by doubling, a large one would briefly take twice
  // its size (a file that grows meanwhile only grows the string again).
  struct stat info {};
  if (::fstat(fd.Get(), &info) == 0 && info.st_size > 0) {
    bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), limit));
  }
  const bool whole = ReadAll(fd.Get(), limit, [&bytes](const char* data, std::size_t size) {
    bytes.append(data, size);
    return true;
  });
  return whole ? 0 : errno;
}

// The folder and those above it, each made 0700 when missing; errno says why on failure.
bool MakeFolders(const std::string& folder) {
  struct stat info {};
  const auto is_folder = [&info] {
    if (S_ISDIR(info.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  };
  if (::stat(folder.c_str(), &info) == 0) return is_folder();
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), 0700) != 0 &&
        errno != EEXIST) {
      return false;
    }
    if (slash == std::string::npos) break;
  }
  return ::stat(folder.c_str(), &info) == 0 && is_folder();
}

// Temporary files of our naming: a writer killed between making one and renaming it leaves
// it behind. Only the lock holder calls this, so no live writer is working on one.
void RemoveTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dir_fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() != kTemporaryPrefix.size() + 6 || !name.starts_with(kTemporaryPrefix)) {
      continue;
    }
    struct stat info {};
    if (::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode)) {
      ::unlinkat(dir_fd, entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

std::string LocalTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = {};
  if (::localtime_r(&now, &local) == nullptr ||
      std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local) == 0) {
    return "00000000-000000";
  }
  return text;
}

// Gives `from` the name `to` unless `to` exists; EEXIST in errno when it does.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without RENAME_NOREPLACE: a hard link is refused just as well when the
  // name is taken.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

// A copy kept aside, by the stamp and the number in its name.
struct AsideCopy {
  std::string name;
  std::string stamp;
  unsigned long number = 1;
};

// The copies kept aside in the folder, oldest first; only names of exactly our form.
std::vector<AsideCopy> AsideCopies(int dir_fd) {
  std::vector<AsideCopy> copies;
  const int listed = ::dup(dir_fd);
  DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
  if (dir == nullptr) {
    if (listed >= 0) ::close(listed);
    return copies;
  }
  ::rewinddir(dir);  // the duplicate shares the offset an earlier listing left at the end
  constexpr auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(kAsidePrefix)) continue;
    const std::string_view rest = name.substr(kAsidePrefix.size());
    if (rest.size() < kStampSize || rest[8] != '-') continue;
    const std::string_view stamp = rest.substr(0, kStampSize);
    if (!std::all_of(stamp.begin(), stamp.begin() + 8, is_digit) ||
        !std::all_of(stamp.begin() + 9, stamp.end(), is_digit)) {
      continue;
    }
    AsideCopy copy{std::string(name), std::string(stamp), 1};
    const std::string_view suffix = rest.substr(kStampSize);
    if (!suffix.empty()) {
      const std::string_view digits = suffix.substr(1);
      if (suffix[0] != '-' || digits.empty() || digits.size() > 9 ||
          !std::all_of(digits.begin(), digits.end(), is_digit)) {
        continue;
      }
      copy.number = std::stoul(std::string(digits));
    }
    copies.push_back(std::move(copy));
  }
  ::closedir(dir);
  std::sort(copies.begin(), copies.end(), [](const AsideCopy& a, const AsideCopy& b) {
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
  });
  return copies;
}

// Whether the regular file `name` in the folder holds the same bytes as `source` (read from
// its start with pread, so that its offset stays).
bool SameBytes(int dir_fd, const std::string& name, int source, off_t size) {
  const Descriptor copy(
      ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (copy.Get() < 0 || ::fstat(copy.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size != size) {
    return false;
  }
  std::vector<char> ours(kChunk);
  std::vector<char> theirs(kChunk);
  for (off_t at = 0; at < size;) {
    const ssize_t got = ::pread(source, ours.data(), ours.size(), at);
    if (got <= 0) return false;
    for (ssize_t compared = 0; compared < got;) {
      const ssize_t read = ::pread(copy.Get(), theirs.data() + compared,
                                   static_cast<std::size_t>(got - compared), at + compared);
      if (read <= 0) return false;
      compared += read;
    }
    if (std::memcmp(ours.data(), theirs.data(), static_cast<std::size_t>(got)) != 0) return false;
    at += got;
  }
  return true;
}

std::string Trimmed(const std::string& text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

LedgerFileLinux::LedgerFileLinux() {
  const std::string data = XdgDataHome();
  if (!data.empty()) folder_ = (data == "/" ? "" : data) + "/Vellicor";
}

LedgerFileLinux::LedgerFileLinux(std::string folder) : folder_(std::move(folder)) {}

LedgerFileLinux::~LedgerFileLinux() {
  if (lock_fd_ >= 0) ::close(lock_fd_);  // the lock goes with the last descriptor
}

std::string LedgerFileLinux::Folder() const { return folder_; }

std::string LedgerFileLinux::Path() const {
  return folder_.empty() ? std::string() : folder_ + "/" + std::string(kFileName);
}

std::string LedgerFileLinux::Distrust() const {
  // The folder that holds the ledger's folder could have it replaced: it is judged too. What
  // is missing or no folder is left to the calls that follow, which say so in their words.
  const std::size_t slash = folder_.rfind('/');
  const std::string parent = slash == 0 ? "/" : folder_.substr(0, slash);
  for (const std::string& folder : {parent, folder_}) {
    struct stat info {};
    if (slash == std::string::npos || ::stat(folder.c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode)) {
      continue;
    }
    std::string distrust = FolderDistrust(folder);
    if (!distrust.empty()) return distrust;
  }
  return {};
}

LedgerLock LedgerFileLinux::MakeFolder() const {
  if (folder_.empty()) return {LedgerLock::Outcome::kFailed, Reason(ENOENT)};
  // Judged before anything is made in them, and again once both are there. Folders made on
  // the way are made in the nearest one that exists, which is judged as well: whoever may
  // write there could swap what is made for their own.
  std::string distrust = Distrust();
  std::string nearest = folder_;
  struct stat info {};
  bool found = false;
  for (;;) {
    if (::stat(nearest.c_str(), &info) == 0) {
      found = true;
      break;
    }
    const std::size_t slash = nearest.rfind('/');
    if (errno != ENOENT || nearest == "/" || slash == std::string::npos) break;
    nearest = slash == 0 ? "/" : nearest.substr(0, slash);
  }
  if (distrust.empty() && found && nearest != folder_ && S_ISDIR(info.st_mode)) {
    distrust = FolderDistrust(nearest);
  }
  if (distrust.empty()) {
    if (!MakeFolders(folder_)) return {LedgerLock::Outcome::kFailed, Reason(errno)};
    distrust = Distrust();
  }
  if (!distrust.empty()) return {LedgerLock::Outcome::kUntrusted, std::move(distrust)};
  return {LedgerLock::Outcome::kTaken, {}};
}

LedgerLock LedgerFileLinux::TryLock() {
  if (lock_fd_ >= 0) return {LedgerLock::Outcome::kTaken, {}};
  LedgerLock made = MakeFolder();
  if (!made) return made;
  const std::string path = folder_ + "/" + std::string(kLockName);
  // flock belongs to the open file description: this object's own open is refused while any
  // other holds it, in this process or another.
  Descriptor fd = OpenRegular(path, O_RDONLY | O_CREAT, 0600);
  if (fd.Get() < 0) return {LedgerLock::Outcome::kFailed, Reason(errno)};
  while (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return {LedgerLock::Outcome::kHeld, {}};
    return {LedgerLock::Outcome::kFailed, Reason(errno)};
  }
  lock_fd_ = fd.Release();
  RemoveTemporaries(folder_);
  return {LedgerLock::Outcome::kTaken, {}};
}

LedgerRead LedgerFileLinux::Read() {
  if (folder_.empty()) return {LedgerRead::Outcome::kLasting, {}, Reason(ENOENT)};
  if (std::string distrust = Distrust(); !distrust.empty()) {
    return {LedgerRead::Outcome::kLasting, {}, std::move(distrust)};
  }
  LedgerRead read;
  for (int attempt = 1;; ++attempt) {
    const int error = ReadOnce(Path(), kMaxBytes, read.bytes);
    if (error == 0) {
      read.outcome = LedgerRead::Outcome::kRead;
      return read;
    }
    read.bytes.clear();
    if (error == ENOENT) return {LedgerRead::Outcome::kNoFile, {}, {}};
    read.reason = Reason(error);
    if (!CanPass(error)) {
      read.outcome = LedgerRead::Outcome::kLasting;
      return read;
    }
    read.outcome = LedgerRead::Outcome::kPassing;
    if (attempt == kReadTries) return read;
    ::usleep(kReadPauseMs * 1000U);
  }
}

std::string LedgerFileLinux::WriteTemporary(const std::string& content, int source) const {
  std::string name = folder_ + "/" + std::string(kTemporaryPrefix) + "XXXXXX";
  // O_CREAT | O_EXCL, mode 0600, a name no one else has.
  Descriptor fd(::mkostemp(name.data(), O_CLOEXEC));
  if (fd.Get() < 0) return {};
  bool written = false;
  if (source < 0) {
    written = WriteAll(fd.Get(), content.data(), content.size());
  } else {
    const int target = fd.Get();
    // A copy kept aside is copied, never read into memory; no larger than a ledger is read.
    written = ReadAll(source, kMaxBytes, [target](const char* data, std::size_t size) {
      return WriteAll(target, data, size);
    });
  }
  written = written && ::fsync(fd.Get()) == 0;
  int error = written ? 0 : errno;
  // close reports a delayed write error on some file systems (NFS): it counts.
  if (::close(fd.Release()) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    ::unlink(name.c_str());
    errno = error;  // the caller tells why, not the unlink
    return {};
  }
  return name;
}

LedgerWrite LedgerFileLinux::Replace(const std::string& content) {
  if (content.size() > kMaxBytes) return Failed(EFBIG);
  if (LedgerLock made = MakeFolder(); !made) return {false, std::move(made.reason)};
  const std::string temporary = WriteTemporary(content, -1);
  if (temporary.empty()) return Failed(errno);
  if (::rename(temporary.c_str(), Path().c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return Failed(error);
  }
  if (!SyncFolder(folder_)) return Failed(errno);
  return {true, {}};
}

LedgerWrite LedgerFileLinux::KeepAside() {
  if (folder_.empty()) return Failed(ENOENT);
  if (std::string distrust = Distrust(); !distrust.empty()) return {false, std::move(distrust)};
  const Descriptor source = OpenRegular(Path(), O_RDONLY);
  if (source.Get() < 0) return Failed(errno);
  const Descriptor dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() < 0) return Failed(errno);
  struct stat info {};
  if (::fstat(source.Get(), &info) != 0) return Failed(errno);
  // The same damage met again (at every start, while the file cannot be rewritten) is kept
  // once: a copy with the same bytes is there already.
  for (const AsideCopy& copy : AsideCopies(dir.Get())) {
    if (SameBytes(dir.Get(), copy.name, source.Get(), info.st_size)) return {true, {}};
  }
  const std::string temporary = WriteTemporary({}, source.Get());
  if (temporary.empty()) return Failed(errno);
  const std::string base = folder_ + "/" + std::string(kAsidePrefix) + LocalTimeStamp();
  int error = EEXIST;
  for (int n = 1; n <= kMaxAsideCopies; ++n) {
    const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    if (RenameNoReplace(temporary, name)) {
      // Only the newest copies stay: older damage beyond them goes, oldest first. The copy
      // just made stays whatever its name (a clock set back names it older than the rest).
      const std::string made = name.substr(folder_.size() + 1);
      std::vector<AsideCopy> others = AsideCopies(dir.Get());
      std::erase_if(others, [&made](const AsideCopy& copy) { return copy.name == made; });
      for (std::size_t i = 0; i + kKeptAside < others.size() + 1; ++i) {
        struct stat old {};
        if (::fstatat(dir.Get(), others[i].name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(old.st_mode)) {
          ::unlinkat(dir.Get(), others[i].name.c_str(), 0);
        }
      }
      if (!SyncFolder(folder_)) return Failed(errno);
      return {true, {}};
    }
    error = errno;
    if (error != EEXIST) break;
  }
  ::unlink(temporary.c_str());
  return Failed(error);
}

BootIdentityLinux::BootIdentityLinux() : BootIdentityLinux("/proc/sys/kernel/random/boot_id") {}

BootIdentityLinux::BootIdentityLinux(const std::string& path) {
  // Read as the ledger is, not through a stream: the program's one stream would wake the C++
  // library's whole locale machinery, a few hundred kilobytes of memory, for one line.
  constexpr std::size_t kLargestBootId = 4096;
  std::string bytes;
  if (ReadOnce(path, kLargestBootId, bytes) != 0) return;
  current_ = Trimmed(bytes.substr(0, bytes.find('\n')));
}

std::string BootIdentityLinux::Current() const { return current_; }

bool BootIdentityLinux::SameBoot(const std::string& recorded) const {
  return !current_.empty() && recorded == current_;
}

}  // namespace ombrisk
