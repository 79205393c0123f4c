// The ledger's file and the boot identity on Linux. The file is <data>/Vellicor/ledger.csv,
// <data> being $XDG_DATA_HOME when it is an absolute path and ~/.local/share otherwise; the
// folders are made (0700 when new) the first time something is written or locked there, never
// by a read. Beside the file: `ledger.lock`, the writer's lock (flock, dropped by the kernel
// when the holder dies), temporary files `ledger.csv.tmp-XXXXXX` while a replacement is being
// written, and copies kept aside as `ledger.csv.damaged-YYYYMMDD-HHMMSS[-N]` (local time).
// None of them is opened through a link or in a way that waits on a FIFO or a device. The
// ledger's folder and the one that holds it (the data folder) are used only while they are
// the user's own and nobody else may write in them (FolderDistrust); otherwise every call
// fails with the reason, and nothing is made, read or written there.
#pragma once

#include <cstddef>
#include <string>

#include "ledger/ledger_file.h"

namespace ombrisk {

class LedgerFileLinux final : public LedgerFile {
 public:
  // The file in <data>/Vellicor, the data folder taken from the environment now.
  LedgerFileLinux();
  // The file in `folder` instead (an absolute folder; tests use a temporary one).
  explicit LedgerFileLinux(std::string folder);
  ~LedgerFileLinux() override;
  LedgerFileLinux(const LedgerFileLinux&) = delete;
  LedgerFileLinux& operator=(const LedgerFileLinux&) = delete;

  // flock on ledger.lock, taken without waiting. Each object opens the lock file itself, so a
  // second object in the same process is refused too. A child forked (not exec'd) while this
  // object holds the lock shares it; an exec'd one does not (the descriptor is close-on-exec).
  // Taking the lock also removes the temporary files a killed writer left behind. Held only
  // when flock says another holds it (EWOULDBLOCK); a folder that cannot be made, a lock file
  // that cannot be made or opened (EROFS, EACCES, ELOOP for a link, EINVAL for a FIFO) is a
  // failure with the system's words.
  LedgerLock TryLock() override;
  // ENOENT alone is no file. EINTR, EAGAIN, EBUSY, ENFILE, EMFILE, ENOMEM and ETIMEDOUT can
  // pass: they are tried again (kReadTries in all, kReadPauseMs apart) before they are given
  // back. Every other error may not pass, and so is a file larger than kMaxBytes (EFBIG), a
  // link (ELOOP: never followed) or one that is not a regular file (EISDIR for a folder,
  // EINVAL for the rest, a FIFO among them, found without waiting on it).
  LedgerRead Read() override;
  // Content larger than kMaxBytes is refused (it could not be read back). A rename done but
  // the folder's sync failed is reported as not done too (the new file is in place, but may
  // not survive a power cut); every earlier failure leaves the old file and no temporary file.
  LedgerWrite Replace(const std::string& content) override;
  // Not done when there is no file to copy. Done without a new copy when one of the copies
  // kept holds the same bytes; after a new copy only the kKeptAside newest stay. A copy is
  // no larger than kMaxBytes (EFBIG).
  LedgerWrite KeepAside() override;
  std::string Folder() const override;
  // The ledger file's full path; empty when there is no folder.
  std::string Path() const override;

  // The largest file read or written: a ledger is some kilobytes; anything near this is not
  // one and is not read into memory.
  static constexpr std::size_t kMaxBytes = 64U << 20U;
  // A read that failed in a way that can pass is made this many times, this far apart.
  static constexpr int kReadTries = 5;
  static constexpr unsigned kReadPauseMs = 20;
  // The copies kept aside: the newest this many.
  static constexpr std::size_t kKeptAside = 3;

 private:
  // Makes the folders where missing; taken when they are there and trusted, else why not.
  LedgerLock MakeFolder() const;
  // Why the folder (or the one holding it) is not trusted; empty when it is, or is missing.
  std::string Distrust() const;
  // Writes `content`, or the bytes of the open descriptor `source` when it is not negative,
  // into a new temporary file made durable; its name, or empty on failure (nothing left,
  // errno saying why).
  std::string WriteTemporary(const std::string& content, int source) const;

  std::string folder_;
  int lock_fd_ = -1;
};

// The kernel's boot id, read once when the object is made; a new random one at every boot.
class BootIdentityLinux final : public BootIdentity {
 public:
  BootIdentityLinux();  // from /proc/sys/kernel/random/boot_id
  // From another file (tests): its first line, surrounding white space dropped.
  explicit BootIdentityLinux(const std::string& path);

  // Empty when the boot id could not be read.
  std::string Current() const override;
  // True only when `recorded` equals a boot id that was read: without one, never.
  bool SameBoot(const std::string& recorded) const override;

 private:
  std::string current_;
};

}  // namespace ombrisk
