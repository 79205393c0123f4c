// Where the ledger is kept: one file per user, read whole and replaced whole, with a lock that
// lets one copy of the program write while any other only reads. The adapters put it in the
// user's data folder ($XDG_DATA_HOME/Vellicor on Linux, %APPDATA%\Vellicor on Windows).
#pragma once

#include <optional>
#include <string>

namespace ombrisk {

class LedgerFile {
 public:
  virtual ~LedgerFile() = default;

  // Takes the writer's lock, held until the object goes; false while another process holds it
  // (or the folder cannot be made). Taking it again when held is true.
  virtual bool TryLock() = 0;
  // The file's bytes; nullopt when there is no file or it cannot be read.
  virtual std::optional<std::string> Read() = 0;
  // Whether something stands at the file's place, read or not: a file that exists and cannot
  // be read is no empty ledger to write over.
  virtual bool Exists() const = 0;
  // Replaces the file with `content` so that a reader (or a kill, a power cut) finds either the
  // old file or the new one whole: a temporary file in the same folder, written, flushed to
  // the disk, renamed over the old one. False on any failure, the old file left as it was.
  virtual bool Replace(const std::string& content) = 0;
  // Copies the present file aside, beside it under a new name that says when (an older copy
  // is never overwritten), before a damaged file is written over. False on failure.
  virtual bool KeepAside() = 0;
  // The folder that holds the file, for the user to open.
  virtual std::string Folder() const = 0;
};

// The running boot of the machine: counters read under the same boot can be compared with
// what was recorded before; after a restart they started again from zero.
class BootIdentity {
 public:
  virtual ~BootIdentity() = default;
  // A text naming this boot, stored with the ledger.
  virtual std::string Current() const = 0;
  // Whether a text stored earlier names this boot (Windows compares boot times with a margin).
  virtual bool SameBoot(const std::string& recorded) const = 0;
};

}  // namespace ombrisk
