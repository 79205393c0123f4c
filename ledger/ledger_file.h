// Where the ledger is kept: one file per user, read whole and replaced whole, with a lock that
// lets one copy of the program write while any other only reads. The adapters put it in the
// user's data folder ($XDG_DATA_HOME/Vellicor on Linux, %APPDATA%\Vellicor on Windows).
// Replace and KeepAside run on the ledger's writer thread (ledger_writer.h), the other calls
// on the window's; no two calls but Folder and Path ever run at once.
#pragma once

#include <string>

namespace ombrisk {

// What one read of the file found. A failure that can pass (another program holds the file
// for a moment) is worth trying again soon; one that may not (no right to read, a disk error,
// something that is no file) stays until the user acts, though it is tried again too.
struct LedgerRead {
  enum class Outcome {
    kRead,     // `bytes` hold the whole file
    kNoFile,   // nothing stands at the file's place
    kPassing,  // a failure that can pass
    kLasting,  // a failure that may not pass
  };
  Outcome outcome = Outcome::kNoFile;
  std::string bytes;
  std::string reason;  // the system's words for a failure (UTF-8)
};

// How a try at the writer's lock went. Only `kHeld` says another copy writes: a lock that
// cannot be made at all (the folder cannot be made or written, something that is no file
// stands at the lock's place) is a failure with the system's words, and a folder that others
// could change is not used at all.
struct LedgerLock {
  enum class Outcome {
    kTaken,      // this object holds the lock
    kHeld,       // another process (or another object) holds it
    kFailed,     // it cannot be taken: `reason` says why
    kUntrusted,  // the folder is not the user's alone: `reason` says why; nothing is kept there
  };
  Outcome outcome = Outcome::kFailed;
  std::string reason;  // the system's words for a failure (UTF-8)
  explicit operator bool() const { return outcome == Outcome::kTaken; }
};

// How a change to the folder went: done, or the system's words for what stopped it.
struct LedgerWrite {
  bool done = false;
  std::string reason;
  explicit operator bool() const { return done; }
};

class LedgerFile {
 public:
  virtual ~LedgerFile() = default;

  // Takes the writer's lock without waiting, held until the object goes. Taking it again when
  // held is taken.
  virtual LedgerLock TryLock() = 0;
  // The file's bytes, or why there are none. A failure that can pass is tried again a few
  // times, a moment apart, before it is given back. Never waits on what is no regular file (a
  // FIFO, a device) and never follows a link at the file's place: both are failures that may
  // not pass. A folder the user may not trust is a failure that may not pass too.
  virtual LedgerRead Read() = 0;
  // Replaces the file with `content` so that a reader (or a kill, a power cut) finds either the
  // old file or the new one whole: a temporary file in the same folder, written, flushed to
  // the disk, renamed over the old one. On any failure the old file is left as it was.
  virtual LedgerWrite Replace(const std::string& content) = 0;
  // Copies the present file aside, beside it under a new name that says when (an older copy
  // is never overwritten), before a damaged file is written over. A file equal to a copy
  // already kept is not copied again (done all the same), and only the newest few copies are
  // kept: the rest, oldest first, are removed.
  virtual LedgerWrite KeepAside() = 0;
  // The folder that holds the file, for the user to open.
  virtual std::string Folder() const = 0;
  // The file's full path, for the user to be told which file is in trouble.
  virtual std::string Path() const = 0;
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
