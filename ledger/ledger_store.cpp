#include "ledger/ledger_store.h"

#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "ledger/ledger_text.h"

namespace ombrisk {
namespace {

// A failure that can pass is told once it outlasted the next minute's read.
constexpr int kPassingFailuresTold = 2;
// Re-reads with the row unchanged after the one that followed a move (see the header).
constexpr int kQuietReReads = 2;

// `counted` (this run's counts, begun on an empty ledger) added to what the file held.
LedgerContent Merged(LedgerContent read, const LedgerContent& counted) {
  for (const auto& [name, days] : counted.days) {
    for (const auto& [date, row] : days) AddTraffic(read.days[name][date], row);
  }
  for (const auto& [name, days] : counted.band_days) {
    for (const auto& [day, row] : days) AddTraffic(read.band_days[name][day], row);
  }
  for (const auto& [name, typed] : counted.corrections) {
    auto& kept = read.corrections[name];
    kept.insert(kept.end(), typed.begin(), typed.end());
  }
  for (const auto& [name, last] : counted.last) read.last[name] = last;
  for (const auto& [name, shown] : counted.shown) read.shown[name] = shown;
  for (const auto& [id, name] : counted.network_names) read.network_names[id] = name;
  return read;
}

// The earliest day of any interface's rows; none without rows.
std::optional<LocalDate> EarliestDay(const LedgerContent& content) {
  std::optional<LocalDate> earliest;
  for (const auto& [name, days] : content.days) {
    if (!days.empty() && (!earliest || days.begin()->first < *earliest)) {
      earliest = days.begin()->first;
    }
  }
  for (const auto& [name, days] : content.band_days) {
    if (!days.empty() && (!earliest || days.begin()->first.date < *earliest)) {
      earliest = days.begin()->first.date;
    }
  }
  return earliest;
}

// Before every date a row can have: a save from here hands every row over.
constexpr LocalDate kBeforeEveryDay{std::numeric_limits<int>::min(), 1, 1};

}  // namespace

LedgerStore::LedgerStore(LedgerFile& file, const BootIdentity& boot, std::int64_t now_ms,
                         LedgerSaving saving)
    : file_(file), boot_(boot), ledger_({}, boot), minute_start_ms_(now_ms), writer_(file, saving) {
  status_.writer = TakeLock();
  Load();
  UpdateTrouble();
}

bool LedgerStore::TakeLock() {
  LedgerLock lock = file_.TryLock();
  lock_held_ = lock.outcome == LedgerLock::Outcome::kHeld;
  status_.lock_failed = lock.outcome == LedgerLock::Outcome::kFailed;
  status_.untrusted = lock.outcome == LedgerLock::Outcome::kUntrusted;
  lock_reason_ = std::move(lock.reason);
  return static_cast<bool>(lock);
}

bool LedgerStore::Load() {
  LedgerRead read = file_.Read();
  if (read.outcome == LedgerRead::Outcome::kPassing ||
      read.outcome == LedgerRead::Outcome::kLasting) {
    // Nothing read is no empty ledger: what is in memory stays, and nothing is written.
    status_.read_failed = true;
    read_lasting_ = read.outcome == LedgerRead::Outcome::kLasting;
    read_reason_ = std::move(read.reason);
    ++read_failures_;
    return false;
  }
  status_.read_failed = false;
  read_failures_ = 0;
  LedgerParse parse =
      read.outcome == LedgerRead::Outcome::kRead ? ParseLedgerText(read.bytes) : LedgerParse{};
  status_.damaged = parse.damaged;
  file_last_ = parse.content.last;
  if (status_.writer) {
    // A save in flight holds what was there before this read: it ends first.
    WaitForSave();
    must_keep_aside_ = parse.damaged;
    changed_from_.reset();
    if (!read_done_ && ledger_.revision() != 0) {
      // The writer counted on an empty ledger while it could not read the file.
      changed_from_ = EarliestDay(ledger_.content());
      parse.content = Merged(std::move(parse.content), ledger_.content());
      must_save_ = true;
    }
    read_done_ = true;
    // The writer's text starts again from what was read.
    base_ = std::move(read.bytes);
  }
  ledger_ = Ledger(std::move(parse.content), boot_);
  ledger_.SetPlan(plan_);
  saved_revision_ = ledger_.revision();
  // What this run saw is newer than the file: a writer saves it with the next change.
  for (const auto& [name, shown] : noted_shown_) ledger_.NoteShownName(name, shown);
  return true;
}

bool LedgerStore::ReadIfPending() {
  if (read_done_) return true;
  return Load();
}

bool LedgerStore::WouldCount(const std::string& interface_name, std::uint64_t received_total,
                             std::uint64_t sent_total, std::int64_t now_ms,
                             const ReadingSource& source) {
  if (status_.writer) {
    return ledger_.WouldCount(interface_name, received_total, sent_total, now_ms, source);
  }
  const auto watch = watches_.find(interface_name);
  return watch == watches_.end() || watch->second.received != received_total ||
         watch->second.sent != sent_total;
}

void LedgerStore::Count(const std::string& interface_name, std::uint64_t received_total,
                        std::uint64_t sent_total, double price_in, double price_out,
                        const LocalMoment& now, std::int64_t now_ms, const ReadingSource& source) {
  if (!status_.writer) {
    const auto [watch, first] = watches_.try_emplace(interface_name);
    if (first) {
      watch->second.row = FileRow(interface_name);
    } else if (watch->second.received != received_total || watch->second.sent != sent_total) {
      watch->second.moved = true;
    }
    watch->second.received = received_total;
    watch->second.sent = sent_total;
    return;
  }
  ledger_.Count(interface_name, received_total, sent_total, price_in, price_out, now, now_ms,
                source);
}

void LedgerStore::NoteShownName(const std::string& interface_name, const std::string& shown_name) {
  noted_shown_.insert_or_assign(interface_name, shown_name);
  // Also when noted before: the ledger may have been made anew since (a writer taking over).
  ledger_.NoteShownName(interface_name, shown_name);
}

void LedgerStore::SetPlan(const Plan& plan) {
  plan_ = plan;
  ledger_.SetPlan(plan);
}

bool LedgerStore::AddCorrection(const std::string& interface_name, const Correction& correction) {
  if (!status_.writer) return false;
  ledger_.AddCorrection(interface_name, correction);
  return true;
}

bool LedgerStore::TakeBackCorrection(const std::string& interface_name, std::size_t index) {
  return status_.writer && ledger_.TakeBackCorrection(interface_name, index);
}

void LedgerStore::Tick(std::int64_t now_ms) {
  if (TakeSaveResult(writer_.TakeResult())) UpdateTrouble();
  if (now_ms - minute_start_ms_ < kSaveIntervalMs) return;
  if (status_.writer) {
    if (read_done_ && !Unsaved()) return;  // the minute waits for a change
    if (writer_.InFlight()) return;        // and for the save still being written
    minute_start_ms_ = now_ms;
    if (ReadIfPending() && Unsaved()) Save();
    UpdateTrouble();
    return;
  }
  minute_start_ms_ = now_ms;
  if (TakeLock()) {
    // What the reader holds is the other copy's: the writer starts on what it reads now, and
    // counts on an empty ledger while it cannot.
    status_.writer = true;
    read_done_ = false;
    ledger_ = Ledger({}, boot_);
    ledger_.SetPlan(plan_);
    saved_revision_ = ledger_.revision();
    writer_has_rows_ = false;
    watches_.clear();
    unrecorded_.clear();
  }
  if (!lock_held_) unrecorded_.clear();  // no other copy writes: nothing is left unrecorded
  if (Load() && lock_held_) CheckWatches();
  UpdateTrouble();
}

void LedgerStore::Reload() {
  if (status_.writer) return;
  // CheckWatches is left out because quiet counts minute re-reads; extra ones would bring the
  // report too early.
  Load();
  UpdateTrouble();
}

void LedgerStore::Flush() {
  if (!status_.writer) return;
  WaitForSave();
  if (ReadIfPending() && Unsaved()) {
    Save();
    WaitForSave();
  }
  UpdateTrouble();
}

void LedgerStore::WaitForSave() {
  if (TakeSaveResult(writer_.Wait())) UpdateTrouble();
}

void LedgerStore::Save() {
  if (writer_.InFlight()) return;
  LedgerSaveJob job;
  job.keep_aside = must_keep_aside_;
  job.base = std::exchange(base_, std::nullopt);
  std::optional<LocalDate> from = ledger_.TakeChangedFrom();
  if (changed_from_ && (!from || *changed_from_ < *from)) from = changed_from_;
  changed_from_.reset();
  // A writer that holds no text of the rows is handed all of them.
  const LedgerContent& content = ledger_.content();
  job.tariff = NeedsTariffColumns(content);
  // Another header writes every row again.
  if (!job.base && (!writer_has_rows_ || job.tariff != writer_tariff_)) from = kBeforeEveryDay;
  if (from) {
    job.changed_from = from;
    for (const auto& [name, days] : content.days) {
      for (auto day = days.lower_bound(*from); day != days.end(); ++day) {
        job.days.push_back({day->first, name, day->second});
      }
    }
    for (const auto& [name, days] : content.band_days) {
      for (auto day = days.lower_bound(BandDay{*from, kNoBand}); day != days.end(); ++day) {
        job.days.push_back(
            {day->first.date, name, day->second, day->first.band, day->first.network});
      }
    }
    SortDayRows(job.days);
  }
  job.last = content.last;
  job.shown = content.shown;
  job.corrections = content.corrections;
  job.network_names = content.network_names;
  writer_tariff_ = job.tariff;
  in_flight_revision_ = ledger_.revision();
  writer_has_rows_ = true;
  writer_.Start(std::move(job));
  TakeSaveResult(writer_.TakeResult());  // done already when saves run inline
}

bool LedgerStore::TakeSaveResult(std::optional<LedgerSaveResult> result) {
  if (!result) return false;
  if (result->text_lost) writer_has_rows_ = false;
  if (result->keep_aside_tried) {
    status_.keep_aside_failed = !result->kept;
    keep_aside_reason_ = std::move(result->kept.reason);
    if (result->kept) {
      must_keep_aside_ = false;
      status_.kept_aside = true;
    }
  }
  if (result->replace_tried) {
    status_.save_failed = !result->replaced;
    save_reason_ = std::move(result->replaced.reason);
    if (result->replaced) {
      saved_revision_ = in_flight_revision_;
      must_save_ = false;
    }
  }
  return true;
}

std::optional<LastCounters> LedgerStore::FileRow(const std::string& interface_name) const {
  const auto row = file_last_.find(interface_name);
  if (row == file_last_.end()) return std::nullopt;
  return row->second;
}

void LedgerStore::CheckWatches() {
  unrecorded_.clear();
  for (auto& [name, watch] : watches_) {
    const std::optional<LastCounters> row = FileRow(name);
    if (row != watch.row) {
      // The writer saved this interface: it records it.
      watch.row = row;
      // A changed row also cancels a move seen in the same minute.
      watch.quiet = -1;
    } else if (watch.quiet >= 0) {
      // Tested before moved, so steady traffic does not restart the count: a move gives 0, the
      // next two unchanged re-reads give 1 and 2, and 2 is reported.
      ++watch.quiet;
    } else if (watch.moved) {
      watch.quiet = 0;
    }
    watch.moved = false;
    if (watch.quiet >= kQuietReReads && unrecorded_.empty()) unrecorded_ = name;
  }
}

void LedgerStore::UpdateTrouble() {
  LedgerTrouble trouble = LedgerTrouble::kNone;
  std::string reason;
  std::string interface_name;
  std::string shown_name;
  if (!status_.writer && status_.untrusted) {
    trouble = LedgerTrouble::kUntrusted;
    reason = lock_reason_;
  } else if (!status_.writer && status_.lock_failed) {
    trouble = LedgerTrouble::kCannotLock;
    reason = lock_reason_;
  } else if (status_.read_failed && (read_lasting_ || read_failures_ >= kPassingFailuresTold)) {
    trouble = LedgerTrouble::kCannotRead;
    reason = read_reason_;
  } else if (status_.writer && status_.keep_aside_failed) {
    trouble = LedgerTrouble::kCannotKeepAside;
    reason = keep_aside_reason_;
  } else if (status_.writer && status_.save_failed) {
    trouble = LedgerTrouble::kCannotWrite;
    reason = save_reason_;
  } else if (!status_.writer && !unrecorded_.empty()) {
    trouble = LedgerTrouble::kNotRecorded;
    interface_name = unrecorded_;
    shown_name = ShownName(ledger_.content(), unrecorded_);
  }
  if (trouble != status_.trouble) ++status_.trouble_changes;
  status_.trouble = trouble;
  status_.reason = std::move(reason);
  status_.interface_name = std::move(interface_name);
  status_.shown_name = std::move(shown_name);
}

}  // namespace ombrisk
