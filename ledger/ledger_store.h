// When the ledger meets its file. One copy of the program writes: it holds the file's lock,
// loads the file at the start, counts, and replaces the file at most once a minute and at
// exit. Any other copy only reads: it counts nothing (the writing copy counts the same
// traffic), re-reads the file once a minute and when asked, and takes over the writing when
// the lock comes free (the other copy has ended); its first count of each interface then
// picks up from the counters the other copy last saved.
//
// Nothing is lost or spoilt on the way. A replace that fails leaves the file as it was and
// the rows in memory, and is tried again a minute later. A file that was read damaged is
// copied aside before it is first written over; while the copy cannot be made the file is not
// written at all (the counting goes on in memory, and the copy is tried again each minute).
#pragma once

#include <cstdint>
#include <string>

#include "ledger/ledger.h"
#include "ledger/ledger_file.h"
#include "ledger/local_date.h"

namespace ombrisk {

// How the ledger stands with its file, for the program to tell the user.
struct LedgerStatus {
  bool writer = false;             // this copy holds the lock and writes the file
  bool damaged = false;            // the file last read had rows that were skipped
  bool kept_aside = false;         // the damaged file was copied aside before being replaced
  bool keep_aside_failed = false;  // the copy failed: the file is left alone, counts stay in memory
  bool save_failed = false;        // the last replace failed; it is tried again in a minute
};

class LedgerStore {
 public:
  static constexpr std::int64_t kSaveIntervalMs = 60'000;

  // Takes the lock if it is free and loads the file. `now_ms` is a monotonic clock reading
  // (Clock::MonotonicMs), the start of the first minute.
  LedgerStore(LedgerFile& file, const BootIdentity& boot, std::int64_t now_ms);
  ~LedgerStore() = default;
  LedgerStore(const LedgerStore&) = delete;
  LedgerStore& operator=(const LedgerStore&) = delete;

  // Ledger::Count in the writing copy; nothing in a reading one.
  void Count(const std::string& interface_name, std::uint64_t received_total,
             std::uint64_t sent_total, double price_in, double price_out, const LocalMoment& now,
             std::int64_t now_ms);
  // False when Count would change nothing (always, in a reading copy).
  bool WouldCount(const std::string& interface_name, std::uint64_t received_total,
                  std::uint64_t sent_total, std::int64_t now_ms) {
    return status_.writer && ledger_.WouldCount(interface_name, received_total, sent_total, now_ms);
  }
  // Call every tick: once a minute the writer saves what changed, and a reader takes over the
  // writing if the lock is free, else re-reads the file.
  void Tick(std::int64_t now_ms);
  // A reader re-reads the file now (the ledger's dialog opens); the writer holds the truth.
  void Reload();
  // At exit: the writer saves what changed, whatever the minute.
  void Flush();

  const LedgerContent& content() const { return ledger_.content(); }
  const LedgerStatus& status() const { return status_; }
  // The folder of the file, for the user to open.
  std::string Folder() const { return file_.Folder(); }

 private:
  void Load();
  void Save();

  LedgerFile& file_;
  const BootIdentity& boot_;
  Ledger ledger_;
  LedgerStatus status_;
  std::uint64_t saved_revision_ = 0;
  std::int64_t minute_start_ms_ = 0;
  bool must_keep_aside_ = false;
};

}  // namespace ombrisk
