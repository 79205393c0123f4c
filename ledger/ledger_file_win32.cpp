#include "ledger/ledger_file_win32.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <shlobj.h>
#include <string_view>
#include <utility>
#include <vector>

#include <windows.h>

#include "base/wide_win32.h"

namespace ombrisk {
namespace {

constexpr std::wstring_view kFileName = L"ledger.csv";
constexpr std::wstring_view kLockName = L"ledger.lock";
constexpr std::wstring_view kTemporaryPrefix = L"ledger.csv.tmp-";
constexpr std::wstring_view kAsidePrefix = L"ledger.csv.damaged-";
constexpr DWORD kChunk = DWORD{1} << 20U;
constexpr int kMaxAsideCopies = 1000;
// ERROR_STOPPED_ON_SYMLINK ("The create operation stopped after reaching a symbolic link"),
// which mingw-w64's headers do not name.
constexpr DWORD kStoppedOnLink = 681;
// "YYYYMMDD-HHMMSS", the copy's stamp.
constexpr std::size_t kStampSize = 15;
// A rename over a file another program has open fails at once; it is tried again this many
// times, this many milliseconds apart.
constexpr int kRenameTries = 5;
constexpr DWORD kRenamePauseMs = 20;
constexpr std::int64_t kUnixEpochIn100ns = 116444736000000000;  // 1970-01-01 as a FILETIME
constexpr std::int64_t k100nsPerSecond = 10000000;

// CreateFileW says INVALID_HANDLE_VALUE where the owner expects null.
win32::ScopedHandle Owned(HANDLE handle) {
  return win32::ScopedHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

std::wstring Join(const std::wstring& folder, std::wstring_view name) {
  std::wstring path = folder;
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
  path += name;
  return path;
}

// The roaming application data folder, made where it is missing (a new profile). S_FALSE says
// the folder does not exist, and the path comes all the same: the ledger's own folder is made
// below it when something is written. Only a failure gives no folder.
std::wstring AppDataFolder() {
  wchar_t path[MAX_PATH] = {};  // the call's own limit
  const HRESULT result = SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                          SHGFP_TYPE_CURRENT, path);
  if (FAILED(result)) return {};
  return path;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder and those above it, each made when missing. The drive ("C:") and a share's
// server part fail to be made and are passed over: whether the whole path ends up a folder
// is what counts. The last error says why on failure.
bool MakeFolders(const std::wstring& folder) {
  if (IsFolder(folder)) return true;
  // Past the "\\?\" of the long form: its own separators name no folder.
  const std::size_t first = folder.starts_with(L"\\\\?\\") ? 4 : 1;
  for (std::size_t separator = folder.find_first_of(L"\\/", first); separator != std::wstring::npos;
       separator = folder.find_first_of(L"\\/", separator + 1)) {
    CreateDirectoryW(folder.substr(0, separator).c_str(), nullptr);
  }
  if (CreateDirectoryW(folder.c_str(), nullptr) != FALSE) return IsFolder(folder);
  const DWORD error = GetLastError();
  if (IsFolder(folder)) return true;
  // Something that is no folder stands in the way: the last error says so, not "it exists".
  SetLastError(error == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : error);
  return false;
}

bool WriteAll(HANDLE file, const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, kChunk));
    DWORD written = 0;
    if (WriteFile(file, data, asked, &written, nullptr) == FALSE) return false;
    if (written == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

// Reads `file` to its end into `sink`; false on an error or once more than `limit` bytes came
// (ERROR_FILE_TOO_LARGE), the last error saying which.
template <typename Sink>
bool ReadAll(HANDLE file, std::size_t limit, Sink sink) {
  std::vector<char> buffer(kChunk);
  std::size_t total = 0;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer.data(), kChunk, &got, nullptr)) return false;
    if (got == 0) return true;
    total += got;
    if (total > limit) {
      SetLastError(ERROR_FILE_TOO_LARGE);
      return false;
    }
    if (!sink(buffer.data(), static_cast<std::size_t>(got))) return false;
  }
}

// Keeps `file` when it is a plain file on a disk: a link or a junction opened as itself
// (FILE_FLAG_OPEN_REPARSE_POINT) is closed with ERROR_STOPPED_ON_SYMLINK, a folder, a pipe or
// a device with ERROR_INVALID_PARAMETER, the last error saying so.
win32::ScopedHandle PlainFile(win32::ScopedHandle file) {
  if (!file) return file;
  BY_HANDLE_FILE_INFORMATION facts{};
  DWORD error = ERROR_SUCCESS;
  const bool on_disk = GetFileType(file.Get()) == FILE_TYPE_DISK;
  if (on_disk && GetFileInformationByHandle(file.Get(), &facts) == FALSE) {
    error = GetLastError();
  } else if (on_disk && (facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    error = kStoppedOnLink;
  } else if (!on_disk || (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = ERROR_INVALID_PARAMETER;  // a folder, a pipe, a device
  }
  if (error == ERROR_SUCCESS) return file;
  file = win32::ScopedHandle();
  SetLastError(error);
  return file;
}

// Opens the file for reading while letting others read, write, rename and delete it; a link
// at its place is never followed.
win32::ScopedHandle OpenToRead(const std::wstring& path) {
  return PlainFile(Owned(CreateFileW(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)));
}

// A copy kept aside, by the stamp and the number in its name.
struct AsideCopy {
  std::wstring name;
  std::wstring stamp;
  unsigned long number = 1;
};

// The copies kept aside in the folder, oldest first; only names of exactly our form.
std::vector<AsideCopy> AsideCopies(const std::wstring& folder) {
  std::vector<AsideCopy> copies;
  std::wstring pattern = Join(folder, kAsidePrefix);
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  const win32::ScopedFind search = win32::FindFirst(pattern.c_str(), found);
  if (!search) return copies;
  constexpr auto is_digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
  do {
    const std::wstring_view name = found.cFileName;
    if (!name.starts_with(kAsidePrefix)) continue;  // a short 8.3 name matched
    const std::wstring_view rest = name.substr(kAsidePrefix.size());
    if (rest.size() < kStampSize || rest[8] != L'-') continue;
    const std::wstring_view stamp = rest.substr(0, kStampSize);
    if (!std::all_of(stamp.begin(), stamp.begin() + 8, is_digit) ||
        !std::all_of(stamp.begin() + 9, stamp.end(), is_digit)) {
      continue;
    }
    AsideCopy copy{std::wstring(name), std::wstring(stamp), 1};
    const std::wstring_view suffix = rest.substr(kStampSize);
    if (!suffix.empty()) {
      const std::wstring_view digits = suffix.substr(1);
      if (suffix[0] != L'-' || digits.empty() || digits.size() > 9 ||
          !std::all_of(digits.begin(), digits.end(), is_digit)) {
        continue;
      }
      copy.number = std::stoul(std::wstring(digits));
    }
    copies.push_back(std::move(copy));
  } while (FindNextFileW(search.Get(), &found) != FALSE);
  std::sort(copies.begin(), copies.end(), [](const AsideCopy& a, const AsideCopy& b) {
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
  });
  return copies;
}

// Reads as much as asked, through short reads; false at an error or an early end.
bool ReadExactly(HANDLE file, char* data, DWORD size) {
  while (size > 0) {
    DWORD got = 0;
    if (ReadFile(file, data, size, &got, nullptr) == FALSE || got == 0) return false;
    data += got;
    size -= got;
  }
  return true;
}

// Whether the plain file at `path` holds the same bytes as `source`, both read from their
// start.
bool SameBytes(const std::wstring& path, HANDLE source, std::uint64_t size) {
  const win32::ScopedHandle copy = OpenToRead(path);
  LARGE_INTEGER copy_size{};
  if (!copy || GetFileSizeEx(copy.Get(), &copy_size) == FALSE ||
      static_cast<std::uint64_t>(copy_size.QuadPart) != size) {
    return false;
  }
  const LARGE_INTEGER start{};
  if (SetFilePointerEx(source, start, nullptr, FILE_BEGIN) == FALSE) return false;
  std::vector<char> ours(kChunk);
  std::vector<char> theirs(kChunk);
  for (std::uint64_t left = size; left > 0;) {
    const DWORD n = static_cast<DWORD>(std::min<std::uint64_t>(left, kChunk));
    if (!ReadExactly(source, ours.data(), n) || !ReadExactly(copy.Get(), theirs.data(), n) ||
        std::memcmp(ours.data(), theirs.data(), n) != 0) {
      return false;
    }
    left -= n;
  }
  return true;
}

std::wstring Hex(std::uint64_t value) {
  constexpr std::wstring_view kDigits = L"0123456789abcdef";
  std::wstring text;
  do {
    text.insert(text.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  return text;
}

// The decimal digits of `value`, zeros in front up to `width`. Written here: std::to_wstring
// would link the C library's whole wide printf in for it.
std::wstring Digits(unsigned value, std::size_t width) {
  std::wstring text;
  do {
    text.insert(text.begin(), static_cast<wchar_t>(L'0' + value % 10));
    value /= 10;
  } while (value != 0 || text.size() < width);
  return text;
}

std::wstring LocalTimeStamp() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  std::wstring stamp = Digits(now.wYear, 4);
  stamp += Digits(now.wMonth, 2);
  stamp += Digits(now.wDay, 2);
  stamp += L'-';
  stamp += Digits(now.wHour, 2);
  stamp += Digits(now.wMinute, 2);
  stamp += Digits(now.wSecond, 2);
  return stamp;
}

// Temporary files of our naming that no one has open: a writer killed between making one
// and renaming it leaves it behind.
void RemoveTemporaries(const std::wstring& folder) {
  std::wstring pattern = Join(folder, kTemporaryPrefix);
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  const win32::ScopedFind search = win32::FindFirst(pattern.c_str(), found);
  if (!search) return;
  do {
    const std::wstring_view name = found.cFileName;
    // The pattern also matches short 8.3 names; only the long name counts.
    if (name.starts_with(kTemporaryPrefix) &&
        (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      DeleteFileW(Join(folder, name).c_str());
    }
  } while (FindNextFileW(search.Get(), &found) != FALSE);
}

// The system's words for an error code, in the user's language, without the line break
// FormatMessage ends them with.
std::string Reason(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words;
  if (length > 0 && text != nullptr) words.assign(text, length);
  if (text != nullptr) LocalFree(text);
  while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' ||
                            words.back() == L' ' || words.back() == L'.')) {
    words.pop_back();
  }
  if (words.empty()) return "error " + std::to_string(error);
  return Utf8FromWide(words);
}

LedgerWrite Failed(DWORD error) { return {false, Reason(error)}; }

bool CanPass(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// One try at the file: its bytes, or the error code.
DWORD ReadOnce(const std::wstring& path, std::size_t limit, std::string& bytes) {
  const win32::ScopedHandle file = OpenToRead(path);
  if (!file) return GetLastError();
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file.Get(), &size) == FALSE) return GetLastError();
  if (size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > limit) {
    return ERROR_FILE_TOO_LARGE;
  }
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  const bool whole = ReadAll(file.Get(), limit, [&bytes](const char* data, std::size_t n) {
    bytes.append(data, n);
    return true;
  });
  return whole ? ERROR_SUCCESS : GetLastError();
}

bool Busy(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
         error == ERROR_LOCK_VIOLATION;
}

std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

}  // namespace

std::wstring LedgerFileWin32::LongPath(const std::wstring& path) {
  if (path.empty() || path.starts_with(L"\\\\?\\")) return path;
  // Made full first: the long form takes no "." or "..", no forward slash, no relative path.
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  size = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (size == 0 || size >= full.size()) return path;
  full.resize(size);
  if (full.starts_with(L"\\\\")) {
    if (full.starts_with(L"\\\\.\\") || full.starts_with(L"\\\\?\\")) return full;  // a device's
    return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
  }
  if (full.size() < 3 || full[1] != L':' || full[2] != L'\\') return path;
  return L"\\\\?\\" + full;
}

LedgerFileWin32::LedgerFileWin32() {
  const std::wstring app_data = AppDataFolder();
  if (!app_data.empty()) folder_ = Join(app_data, L"Vellicor");
  long_folder_ = LongPath(folder_);
}

LedgerFileWin32::LedgerFileWin32(const std::string& folder, std::function<void()> pause)
    : folder_(WideFromUtf8(folder)), long_folder_(LongPath(folder_)), pause_(std::move(pause)) {}

std::string LedgerFileWin32::Folder() const { return Utf8FromWide(folder_); }

std::string LedgerFileWin32::Path() const {
  return folder_.empty() ? std::string() : Utf8FromWide(Join(folder_, kFileName));
}

bool LedgerFileWin32::MakeFolder() const { return !folder_.empty() && MakeFolders(long_folder_); }

LedgerLock LedgerFileWin32::TryLock() {
  if (lock_) return {LedgerLock::Outcome::kTaken, {}};
  if (folder_.empty()) return {LedgerLock::Outcome::kFailed, Reason(ERROR_PATH_NOT_FOUND)};
  if (!MakeFolder()) return {LedgerLock::Outcome::kFailed, Reason(GetLastError())};
  // No sharing at all: while this handle is open, every other open of the file fails with a
  // sharing violation, in this process or another. A link at its place is opened as itself,
  // and refused.
  win32::ScopedHandle lock = Owned(
      CreateFileW(Join(long_folder_, kLockName).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!lock) {
    const DWORD error = GetLastError();
    if (CanPass(error)) return {LedgerLock::Outcome::kHeld, {}};
    return {LedgerLock::Outcome::kFailed, Reason(error)};
  }
  lock = PlainFile(std::move(lock));
  if (!lock) return {LedgerLock::Outcome::kFailed, Reason(GetLastError())};
  lock_ = std::move(lock);
  RemoveTemporaries(long_folder_);
  return {LedgerLock::Outcome::kTaken, {}};
}

LedgerRead LedgerFileWin32::Read() {
  if (folder_.empty()) return {LedgerRead::Outcome::kLasting, {}, Reason(ERROR_PATH_NOT_FOUND)};
  const std::wstring path = Join(long_folder_, kFileName);
  LedgerRead read;
  for (int attempt = 1;; ++attempt) {
    const DWORD error = ReadOnce(path, kMaxBytes, read.bytes);
    if (error == ERROR_SUCCESS) {
      read.outcome = LedgerRead::Outcome::kRead;
      return read;
    }
    read.bytes.clear();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return {LedgerRead::Outcome::kNoFile, {}, {}};
    }
    read.reason = Reason(error);
    if (!CanPass(error)) {
      read.outcome = LedgerRead::Outcome::kLasting;
      return read;
    }
    read.outcome = LedgerRead::Outcome::kPassing;
    if (attempt == kReadTries) return read;
    if (pause_) {
      pause_();
    } else {
      Sleep(kReadPauseMs);
    }
  }
}

std::wstring LedgerFileWin32::WriteTemporary(const std::string& content, HANDLE source) const {
  static std::atomic<std::uint32_t> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring path = Join(long_folder_, kTemporaryPrefix);
    path += Hex(GetCurrentProcessId());
    path += L'-';
    path += Hex(GetTickCount64());
    path += L'-';
    path += Hex(++counter);
    // CREATE_NEW: a name no one else has; no sharing while it is written.
    win32::ScopedHandle file = Owned(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return {};
    }
    bool written = false;
    if (source == nullptr) {
      written = WriteAll(file.Get(), content.data(), content.size());
    } else {
      HANDLE target = file.Get();
      // A copy kept aside is copied, never read into memory; no larger than a ledger is read.
      written = ReadAll(source, kMaxBytes, [target](const char* data, std::size_t n) {
        return WriteAll(target, data, n);
      });
    }
    written = written && FlushFileBuffers(file.Get()) != FALSE;
    DWORD error = written ? ERROR_SUCCESS : GetLastError();
    if (CloseHandle(file.Release()) == FALSE && written) {
      written = false;
      error = GetLastError();
    }
    if (!written) {
      DeleteFileW(path.c_str());
      SetLastError(error);  // the caller tells why, not the delete
      return {};
    }
    return path;
  }
  return {};
}

LedgerWrite LedgerFileWin32::Replace(const std::string& content) {
  if (content.size() > kMaxBytes) return Failed(ERROR_FILE_TOO_LARGE);
  if (!MakeFolder()) return Failed(folder_.empty() ? ERROR_PATH_NOT_FOUND : GetLastError());
  const std::wstring temporary = WriteTemporary(content, nullptr);
  if (temporary.empty()) return Failed(GetLastError());
  const std::wstring path = Join(long_folder_, kFileName);
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(temporary.c_str(), path.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE) {
      return {true, {}};
    }
    error = GetLastError();
    if (attempt == kRenameTries || !Busy(error)) break;
    Sleep(kRenamePauseMs);
  }
  DeleteFileW(temporary.c_str());
  return Failed(error);
}

LedgerWrite LedgerFileWin32::KeepAside() {
  if (folder_.empty()) return Failed(ERROR_PATH_NOT_FOUND);
  const win32::ScopedHandle source = OpenToRead(Join(long_folder_, kFileName));
  if (!source) return Failed(GetLastError());
  LARGE_INTEGER size{};
  if (GetFileSizeEx(source.Get(), &size) == FALSE) return Failed(GetLastError());
  // The same damage met again (at every start, while the file cannot be rewritten) is kept
  // once: a copy with the same bytes is there already.
  for (const AsideCopy& copy : AsideCopies(long_folder_)) {
    if (SameBytes(Join(long_folder_, copy.name), source.Get(),
                  static_cast<std::uint64_t>(size.QuadPart))) {
      return {true, {}};
    }
  }
  const LARGE_INTEGER start{};
  if (SetFilePointerEx(source.Get(), start, nullptr, FILE_BEGIN) == FALSE) {
    return Failed(GetLastError());
  }
  const std::wstring temporary = WriteTemporary({}, source.Get());
  if (temporary.empty()) return Failed(GetLastError());
  std::wstring base = Join(long_folder_, kAsidePrefix);
  base += LocalTimeStamp();
  DWORD error = ERROR_ALREADY_EXISTS;
  for (int n = 1; n <= kMaxAsideCopies; ++n) {
    std::wstring name = base;
    if (n > 1) {
      name += L'-';
      name += Digits(static_cast<unsigned>(n), 1);
    }
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    if (MoveFileExW(temporary.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE) {
      // Only the newest copies stay: older damage beyond them goes, oldest first. The copy
      // just made stays whatever its name (a clock set back names it older than the rest).
      const std::wstring made = name.substr(long_folder_.size() + 1);
      std::vector<AsideCopy> others = AsideCopies(long_folder_);
      std::erase_if(others, [&made](const AsideCopy& copy) { return copy.name == made; });
      for (std::size_t i = 0; i + kKeptAside < others.size() + 1; ++i) {
        const std::wstring old = Join(long_folder_, others[i].name);
        const DWORD attributes = GetFileAttributesW(old.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
          DeleteFileW(old.c_str());
        }
      }
      return {true, {}};
    }
    error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) break;
  }
  DeleteFileW(temporary.c_str());
  return Failed(error);
}

std::int64_t BootIdentityWin32::BootTime(std::uint64_t filetime_now,
                                         std::uint64_t milliseconds_since_boot) {
  const std::int64_t boot_in_100ns = static_cast<std::int64_t>(filetime_now) - kUnixEpochIn100ns -
                                     static_cast<std::int64_t>(milliseconds_since_boot) * 10000;
  return FloorDivide(boot_in_100ns, k100nsPerSecond);
}

std::optional<std::int64_t> BootIdentityWin32::ParseBootTime(const std::string& text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    if (value > (std::numeric_limits<std::int64_t>::max() - (c - '0')) / 10) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

std::string BootIdentityWin32::Current() const {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const std::uint64_t filetime =
      (static_cast<std::uint64_t>(now.dwHighDateTime) << 32U) | now.dwLowDateTime;
  return std::to_string(BootTime(filetime, GetTickCount64()));
}

bool BootIdentityWin32::SameBoot(const std::string& recorded) const {
  const std::optional<std::int64_t> then = ParseBootTime(recorded);
  const std::optional<std::int64_t> now = ParseBootTime(Current());
  if (!then || !now) return false;
  // The present boot time is near 1970 as int64 goes: these sums cannot overflow, a
  // difference with a stored value far out could.
  return *then >= *now - kMarginSeconds && *then <= *now + kMarginSeconds;
}

}  // namespace ombrisk
