// The ledger's saves, off the thread that counts. The store hands over what changed since the
// save before (the day rows from the earliest date that changed, the last counters) and goes
// on at once; the writer keeps the text of every day row from one save to the next, writes
// again only the rows from that date on, and replaces the file, keeping a damaged one aside
// first when asked. So a save costs the counting thread a copy of the few rows that changed,
// however long the ledger is, and the disk never makes it wait.
//
// One save is in flight at a time: the store hands the next one over only once it has taken
// the result of the one before. The text follows the saves handed over, not the ones that
// reached the disk: a failed replace leaves the rows' text as sound as a written one, and the
// next save (with its own changes) writes all of it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/ledger_file.h"
#include "ledger/local_date.h"

namespace ombrisk {

// Where saves run: on a thread of their own (the program), or within the call that hands
// them over (tests of what a save does, where the order of calls is the point).
enum class LedgerSaving { kInBackground, kInline };

struct LedgerDayRow {
  LocalDate date;
  std::string interface_name;
  DayTraffic traffic;
  int band = kNoBand;        // the tariff's band it holds; kNoBand: a plain day row
  std::string network = {};  // the network it was recorded on; empty: none
};

// By date, interface, band and network, as the text has them.
void SortDayRows(std::vector<LedgerDayRow>& rows);

struct LedgerSaveJob {
  // The file as it was read (empty: there was none): the text starts again from its rows, and
  // `days` are the changes since that read. Without it they are the changes since the save
  // before.
  std::optional<std::string> base;
  // Every day row from this date on, by date and then interface; none changed: nullopt.
  std::optional<LocalDate> changed_from;
  std::vector<LedgerDayRow> days;
  std::map<std::string, LastCounters> last;
  // Every interface's shown name (LedgerContent::shown): the rows written carry them. A change
  // of one comes with its interface's rows, which the ledger counts as changed.
  std::map<std::string, std::string> shown;
  bool keep_aside = false;  // copy the present file aside before it is first written over
  // The text under the tariff's header (NeedsTariffColumns). A save whose header is not the one
  // before hands every row over.
  bool tariff = false;
  std::map<std::string, std::vector<Correction>> corrections;  // all of them, as the ledger has
  std::map<std::string, std::string> network_names;            // LedgerContent::network_names
};

struct LedgerSaveResult {
  bool keep_aside_tried = false;
  LedgerWrite kept;  // how the copy aside went, when it was tried
  // Tried unless the copy aside failed: a damaged file is never written over before its copy.
  bool replace_tried = false;
  LedgerWrite replaced;
  // The writer could not build the text (out of memory): the next save hands every row over.
  bool text_lost = false;
};

class LedgerWriter {
 public:
  LedgerWriter(LedgerFile& file, LedgerSaving saving);
  // Waits for the save in flight.
  ~LedgerWriter();
  LedgerWriter(const LedgerWriter&) = delete;
  LedgerWriter& operator=(const LedgerWriter&) = delete;

  // Hands a save over, when none is in flight (else it is refused: false).
  bool Start(LedgerSaveJob job);
  // A save was handed over and its result not taken yet.
  bool InFlight() const { return in_flight_; }
  // The result of the save in flight once it is done, without waiting; nullopt before.
  std::optional<LedgerSaveResult> TakeResult();
  // Waits for the save in flight and takes its result; nullopt when none was in flight.
  std::optional<LedgerSaveResult> Wait();

 private:
  void Run();
  LedgerSaveResult Save(LedgerSaveJob job);
  // The text of the file `job` was read from, under the job's header and names.
  void Rebase(const LedgerSaveJob& job);
  void Append(const LedgerDayRow& row, const LedgerSaveJob& job);

  LedgerFile& file_;
  const LedgerSaving saving_;
  bool in_flight_ = false;  // the counting thread's own view

  // The writer's: the head and every day row, and where each date's rows begin.
  std::string text_;
  bool tariff_ = false;  // the header text_ is under
  std::map<LocalDate, std::size_t> date_starts_;

  std::mutex mutex_;
  std::condition_variable wake_;  // a job came, or the writer is to end
  std::condition_variable done_;  // a result came
  std::optional<LedgerSaveJob> job_;
  std::optional<LedgerSaveResult> result_;
  bool ending_ = false;
  std::thread thread_;  // started with the first save
};

}  // namespace ombrisk
