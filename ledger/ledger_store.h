// When the ledger meets its file. One copy of the program writes: it holds the file's lock,
// loads the file at the start, counts, and replaces the file at most once a minute and at
// exit. Any other copy only reads: it counts nothing (the writing copy counts the same
// traffic), re-reads the file once a minute and when asked, and takes over the writing when
// the lock comes free (the other copy has ended); its first count of each interface then
// picks up from the counters the other copy last saved.
//
// Nothing is lost or spoilt on the way, and stored history is never replaced with less. A
// file that is there and cannot be read is not written at all: the writer counts in memory,
// reads again at each minute and at exit, and once a read goes through adds what it counted
// meanwhile to what was read (day rows added together; the last counters of the interfaces
// counted in this run are this run's) and writes on as usual. A replace that fails leaves
// the file as it was and the rows in memory, and is tried again a minute later. A file that
// was read damaged is copied aside before it is first written over; while the copy cannot be
// made the file is not written at all (the counting goes on in memory, and the copy is tried
// again each minute).
//
// The tick never waits for the disk: a save hands what changed since the save before to the
// ledger's writer (ledger_writer.h), which builds the text and replaces the file on a thread
// of its own, and the tick goes on at once. What is counted while a save is in flight goes
// with the next; a minute that comes while one is still in flight waits for it to end, and
// its result (a failed replace, a copy aside that failed) is taken at the next tick. Flush
// waits for the save in flight and then writes what is left. Reads, the lock and a reader's
// re-reads stay on the caller's thread.
//
// The status says what to tell the user. A read that fails in a way that can pass is trouble
// only when the next minute's read fails too; one that may not pass is trouble at once. A lock
// that cannot be taken is another copy's only when the file says it is held; one that cannot
// be made at all (a folder that cannot be made or written, something that is no file at its
// place) is trouble at once with the system's words, and so is a folder the user may not
// trust, where nothing is kept. Either way this copy goes on as a reader (it counts nothing,
// for it could not keep it) and tries the lock again each minute.
//
// A reading copy watches the interfaces it is asked to count, for the writer may be another
// copy that records another interface: traffic of this copy's interface would then be seen
// and never kept. An interface is reported as not recorded when this copy saw its counters
// move, and the file's last counters for it then stayed as they were at three minute re-reads
// in a row: the one that followed the move and two more. The writer saves a change within a
// minute and a tick of seeing it, so a writer that records the interface moves that row
// before the third re-read; a change of the row clears the report.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "ledger/ledger.h"
#include "ledger/ledger_file.h"
#include "ledger/ledger_writer.h"
#include "ledger/local_date.h"

namespace ombrisk {

// What the user should be told about the ledger's file.
enum class LedgerTrouble {
  kNone,
  kCannotRead,       // the file is there and cannot be read
  kCannotKeepAside,  // the file is damaged and cannot be copied aside, so it is not written
  kCannotWrite,      // the file cannot be replaced
  kNotRecorded,      // another copy writes the file and does not record `interface_name`
  kCannotLock,       // the writer's lock cannot be made, so nothing is recorded
  kUntrusted,        // the folder is not the user's alone, so the ledger is not kept there
};

// How the ledger stands with its file, for the program to tell the user.
struct LedgerStatus {
  bool writer = false;             // this copy holds the lock and writes the file
  bool damaged = false;            // the file last read had rows that were skipped
  bool kept_aside = false;         // the damaged file was copied aside before being replaced
  bool keep_aside_failed = false;  // the copy failed: the file is left alone, counts stay in memory
  bool save_failed = false;        // the last replace failed; it is tried again in a minute
  bool read_failed = false;        // the last read failed; a writer writes nothing until one works
  bool lock_failed = false;        // the lock cannot be made (no other copy holds it)
  bool untrusted = false;          // the folder is not the user's alone: nothing is kept there

  LedgerTrouble trouble = LedgerTrouble::kNone;
  std::string reason;          // the system's words for the trouble, when it gave any
  std::string interface_name;  // kNotRecorded: the interface whose traffic is not kept
  std::string shown_name;      // kNotRecorded: the name it is shown by (ShownName)
  // Grows by one whenever `trouble` changes: the user is told once per change.
  std::uint64_t trouble_changes = 0;
};

class LedgerStore {
 public:
  static constexpr std::int64_t kSaveIntervalMs = 60'000;

  // Takes the lock if it is free and loads the file. `now_ms` is a monotonic clock reading
  // (Clock::MonotonicMs), the start of the first minute.
  // `saving`: where saves run (tests of what a save does may run them inline).
  LedgerStore(LedgerFile& file, const BootIdentity& boot, std::int64_t now_ms,
              LedgerSaving saving = LedgerSaving::kInBackground);
  // Waits for the save in flight (it is not left half done).
  ~LedgerStore() = default;
  LedgerStore(const LedgerStore&) = delete;
  LedgerStore& operator=(const LedgerStore&) = delete;

  void Count(const std::string& interface_name, std::uint64_t received_total,
             std::uint64_t sent_total, double price_in, double price_out, const LocalMoment& now,
             std::int64_t now_ms, const ReadingSource& source = {});
  // Ledger::Count in the writing copy; a reading one only watches the counters (see above).
  // False when Count would change nothing.
  bool WouldCount(const std::string& interface_name, std::uint64_t received_total,
                  std::uint64_t sent_total, std::int64_t now_ms, const ReadingSource& source = {});
  // The name people know the interface by, as the window reads it now (Ledger::NoteShownName).
  // The writer keeps it in the ledger; a reader shows it over what the file says, for its
  // notices and its dialog, as long as it runs.
  void NoteShownName(const std::string& interface_name, const std::string& shown_name);
  // The plan the writer's readings are priced and rounded by (Ledger::SetPlan), kept over the
  // ledger's reloads.
  void SetPlan(const Plan& plan);
  // The operator's figure noted (Ledger::AddCorrection), or one taken back by its place in
  // content().corrections: only the writing copy keeps the ledger, so a reader refuses (false).
  bool AddCorrection(const std::string& interface_name, const Correction& correction);
  bool TakeBackCorrection(const std::string& interface_name, std::size_t index);
  // Call every tick: once a minute the writer saves what changed (or reads again, while its
  // reads fail), and a reader takes over the writing if the lock is free, else re-reads.
  void Tick(std::int64_t now_ms);
  // A reader re-reads the file now (the ledger's dialog opens); the writer holds the truth.
  void Reload();
  // At exit: the writer saves what changed, whatever the minute (reading first, if it has not
  // yet read the file), after the save in flight, and waits until it is written.
  void Flush();
  // Waits for the save in flight, if any, and takes its result into the status.
  void WaitForSave();

  const LedgerContent& content() const { return ledger_.content(); }
  const LedgerStatus& status() const { return status_; }
  // The folder of the file, for the user to open.
  std::string Folder() const { return file_.Folder(); }
  // The file, for the user to be told which one is in trouble.
  std::string Path() const { return file_.Path(); }

 private:
  // What a reading copy knows of one interface it was asked to count.
  struct Watch {
    std::uint64_t received = 0;  // the counters last passed to Count
    std::uint64_t sent = 0;
    bool moved = false;               // they changed since the last minute's re-read
    std::optional<LastCounters> row;  // the file's last counters for it at that re-read
    int quiet = -1;  // re-reads since a move with the row unchanged; -1: no move waits
  };

  // Reads the file; false when the read failed (nothing is changed then but the status).
  bool Load();
  // Hands a save over to the writer; nothing while one is in flight.
  void Save();
  // The result of a save that ended, into the status; false when none had.
  bool TakeSaveResult(std::optional<LedgerSaveResult> result);
  bool Unsaved() const { return must_save_ || ledger_.revision() != saved_revision_; }
  // A writer that has not read the file yet tries again; true once it has.
  bool ReadIfPending();
  // A reader's minute: which watched interface the writer does not record.
  void CheckWatches();
  std::optional<LastCounters> FileRow(const std::string& interface_name) const;
  void UpdateTrouble();
  // Takes the lock if it can, and notes how the try went.
  bool TakeLock();

  LedgerFile& file_;
  const BootIdentity& boot_;
  Ledger ledger_;
  LedgerStatus status_;
  std::uint64_t saved_revision_ = 0;
  std::int64_t minute_start_ms_ = 0;
  bool must_keep_aside_ = false;
  // The writer has read the file (or found none) since it took the lock: it may write.
  bool read_done_ = false;
  // What was counted before the file could be read was added to it and is not saved yet.
  bool must_save_ = false;
  int read_failures_ = 0;  // failed reads in a row
  bool read_lasting_ = false;
  std::string read_reason_;
  std::string keep_aside_reason_;
  std::string save_reason_;
  std::string lock_reason_;
  // The last try at the lock found it held by another copy (a reader then watches it).
  bool lock_held_ = false;
  // The last counters of the file as last read, every boot's: a reader compares them.
  std::map<std::string, LastCounters> file_last_;
  std::map<std::string, Watch> watches_;
  // The shown names noted in this run, put over every ledger read.
  std::map<std::string, std::string> noted_shown_;
  std::string unrecorded_;  // the first watched interface the writer does not record

  // The file's bytes as last read by the writer, for the next save to start the text from.
  std::optional<std::string> base_;
  // The writer holds the text of every day row as of the last save handed over.
  bool writer_has_rows_ = false;
  bool writer_tariff_ = false;  // the header of the writer's text
  Plan plan_;
  // The earliest day row changed that the ledger does not know of (what was counted before
  // the file could be read, added to it).
  std::optional<LocalDate> changed_from_;
  std::uint64_t in_flight_revision_ = 0;  // the ledger's revision the save in flight holds
  // Last: it is ended (and the save in flight written) before anything above goes.
  LedgerWriter writer_;
};

}  // namespace ombrisk
