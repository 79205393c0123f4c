// The ledger's file and the boot identity on Win32. The file is %APPDATA%\Vellicor\ledger.csv
// (the roaming application data folder, from SHGetFolderPathW); the folder is made the first
// time something is written or locked there, never by a read. Beside the file: `ledger.lock`,
// held open without sharing by the writer (Windows closes it when the process ends, however
// it ends), temporary files `ledger.csv.tmp-*` while a replacement is being written, and
// copies kept aside as `ledger.csv.damaged-YYYYMMDD-HHMMSS[-N]` (local time). None of them is
// opened through a link or a junction (FILE_FLAG_OPEN_REPARSE_POINT, then a plain-file check).
// The folder's owner and rights are not checked: the roaming application data folder is the
// user's own, and only its owner and the system may write in it by default. Paths go to the
// W calls as UTF-16 in their long form (`\\?\`), so that a deep profile or folder passes
// MAX_PATH on every Windows from 7 on; the core sees UTF-8, as the user writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/scoped_win32.h"
#include "ledger/ledger_file.h"

namespace ombrisk {

class LedgerFileWin32 final : public LedgerFile {
 public:
  // The file in %APPDATA%\Vellicor (made where missing); no folder (every call fails) when the
  // system names none.
  LedgerFileWin32();
  // The file in `folder` instead (UTF-8; tests use a temporary one). `pause` waits between
  // the tries of a read refused for a moment, kReadPauseMs when not given: a test hands its
  // own to act while the read waits.
  explicit LedgerFileWin32(const std::string& folder, std::function<void()> pause = {});

  // Each object opens ledger.lock itself without sharing, so a second object in the same
  // process is refused too. Taking the lock also removes the temporary files a killed writer
  // left behind (one still being written is open and cannot be removed). Held only for a
  // sharing or lock violation; any other error (the folder cannot be made, no right to write,
  // a link at the lock's place) is a failure with FormatMessage's words.
  LedgerLock TryLock() override;
  // ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND are no file. A sharing or lock violation
  // (another program has the file open without sharing it, or has locked part of it) can
  // pass: it is tried again (kReadTries in all, kReadPauseMs apart) before it is given back.
  // Every other error may not pass, and so is a file larger than kMaxBytes.
  LedgerRead Read() override;
  // Content larger than kMaxBytes is refused (it could not be read back). The rename is
  // retried for a moment while another program (a reader, a virus scanner) has the old file
  // open; on any failure the old file stays and the temporary file is removed.
  LedgerWrite Replace(const std::string& content) override;
  // Not done when there is no file to copy. Done without a new copy when one of the copies
  // kept holds the same bytes; after a new copy only the kKeptAside newest stay. A copy is
  // no larger than kMaxBytes.
  LedgerWrite KeepAside() override;
  std::string Folder() const override;
  // The ledger file's full path (UTF-8); empty when there is no folder.
  std::string Path() const override;

  // A path as the file calls take it beyond MAX_PATH: made full, then "\\?\" before a drive's
  // path and "\\?\UNC\" in place of a share's "\\"; one in that form already is kept, and so
  // is one that cannot be made full.
  static std::wstring LongPath(const std::wstring& path);

  // The largest file read or written: a ledger is some kilobytes.
  static constexpr std::size_t kMaxBytes = std::size_t{64} << 20U;
  // A read refused by another program's hold on the file is made this many times, this far
  // apart.
  static constexpr int kReadTries = 5;
  static constexpr unsigned long kReadPauseMs = 20;
  // The copies kept aside: the newest this many.
  static constexpr std::size_t kKeptAside = 3;

 private:
  bool MakeFolder() const;
  // Writes `content`, or the bytes of `source` when it is not null, into a new temporary
  // file flushed to the disk; its path, or empty on failure (nothing left behind, the last
  // error saying why).
  std::wstring WriteTemporary(const std::string& content, HANDLE source) const;

  std::wstring folder_;
  std::wstring long_folder_;  // folder_ in the file calls' long form
  std::function<void()> pause_;
  win32::ScopedHandle lock_;
};

// The boot named by its time: the wall clock now minus the milliseconds since the boot
// (GetTickCount64, which counts through sleep and hibernation), in whole seconds since
// 1970-01-01 UTC, as decimal text. Worked out afresh at each call: a wall clock set or slewed
// meanwhile moves it, hence the margin.
class BootIdentityWin32 final : public BootIdentity {
 public:
  // A stored boot time within this many seconds of the present one names the same boot.
  static constexpr std::int64_t kMarginSeconds = 60;

  std::string Current() const override;
  // False for a text that is not a whole number of seconds.
  bool SameBoot(const std::string& recorded) const override;

  // The boot time for a wall clock reading (FILETIME's 100 ns units since 1601) and the
  // milliseconds since the boot; seconds since 1970, rounded down.
  static std::int64_t BootTime(std::uint64_t filetime_now, std::uint64_t milliseconds_since_boot);
  // A boot time as Current writes it: an optional minus and decimal digits, nothing else.
  static std::optional<std::int64_t> ParseBootTime(const std::string& text);
};

}  // namespace ombrisk
