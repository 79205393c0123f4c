#include "ledger/ledger_writer.h"

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "ledger/ledger_text.h"

namespace ombrisk {

void SortDayRows(std::vector<LedgerDayRow>& rows) {
  std::sort(rows.begin(), rows.end(), [](const LedgerDayRow& a, const LedgerDayRow& b) {
    return std::tie(a.date, a.interface_name, a.band) < std::tie(b.date, b.interface_name, b.band);
  });
}

LedgerWriter::LedgerWriter(LedgerFile& file, LedgerSaving saving) : file_(file), saving_(saving) {
  AppendLedgerHead(text_);
}

LedgerWriter::~LedgerWriter() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  // A save handed over is written before the thread ends.
  if (thread_.joinable()) thread_.join();
}

bool LedgerWriter::Start(LedgerSaveJob job) {
  if (in_flight_) return false;
  in_flight_ = true;
  if (saving_ == LedgerSaving::kInline) {
    result_ = Save(std::move(job));
    return true;
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  {
    const std::lock_guard lock(mutex_);
    job_ = std::move(job);
  }
  wake_.notify_one();
  return true;
}

std::optional<LedgerSaveResult> LedgerWriter::TakeResult() {
  if (!in_flight_) return std::nullopt;
  const std::lock_guard lock(mutex_);
  if (!result_) return std::nullopt;
  in_flight_ = false;
  return std::exchange(result_, std::nullopt);
}

std::optional<LedgerSaveResult> LedgerWriter::Wait() {
  if (!in_flight_) return std::nullopt;
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return result_.has_value(); });
  in_flight_ = false;
  return std::exchange(result_, std::nullopt);
}

void LedgerWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return job_.has_value() || ending_; });
    if (!job_) return;
    LedgerSaveJob job = std::move(*job_);
    job_.reset();
    lock.unlock();
    LedgerSaveResult result = Save(std::move(job));
    lock.lock();
    result_ = std::move(result);
    done_.notify_all();
  }
}

// The text of the file read, its rows carrying the shown names of the ledger as it is now (the
// file's may be older).
void LedgerWriter::Rebase(const LedgerSaveJob& job) {
  const LedgerParse parse = ParseLedgerText(*job.base);
  std::vector<LedgerDayRow> rows;
  for (const auto& [name, days] : parse.content.days) {
    for (const auto& [date, traffic] : days) rows.push_back({date, name, traffic});
  }
  for (const auto& [name, days] : parse.content.band_days) {
    for (const auto& [day, traffic] : days) {
      rows.push_back({day.date, name, traffic, day.band, day.network});
    }
  }
  SortDayRows(rows);
  text_.clear();
  date_starts_.clear();
  tariff_ = job.tariff;
  AppendLedgerHead(text_, tariff_);
  for (const LedgerDayRow& row : rows) Append(row, job);
}

namespace {

// The text the map holds for `key`, empty for none.
std::string_view Named(const std::map<std::string, std::string>& names, const std::string& key) {
  const auto found = names.find(key);
  return found == names.end() ? std::string_view() : std::string_view(found->second);
}

}  // namespace

void LedgerWriter::Append(const LedgerDayRow& row, const LedgerSaveJob& job) {
  if (date_starts_.empty() || date_starts_.rbegin()->first < row.date) {
    date_starts_.emplace_hint(date_starts_.end(), row.date, text_.size());
  }
  AppendDayRow(text_, row.date, row.interface_name, Named(job.shown, row.interface_name),
               row.traffic, tariff_, row.band, row.network, Named(job.network_names, row.network));
}

LedgerSaveResult LedgerWriter::Save(LedgerSaveJob job) {
  LedgerSaveResult result;
  try {
    if (job.base) {
      Rebase(job);
    } else if (job.tariff != tariff_) {
      // Every row comes with a change of header.
      text_.clear();
      date_starts_.clear();
      tariff_ = job.tariff;
      AppendLedgerHead(text_, tariff_);
    }
    if (job.changed_from) {
      // The rows before that date are as the text has them; those from it on come again.
      const auto from = date_starts_.lower_bound(*job.changed_from);
      if (from != date_starts_.end()) {
        text_.resize(from->second);
        date_starts_.erase(from, date_starts_.end());
      }
      for (const LedgerDayRow& row : job.days) Append(row, job);
    }
  } catch (const std::exception& failure) {
    // Out of memory, most likely: the text is unsound now, so nothing is written and the
    // next save hands every row over again.
    result.text_lost = true;
    result.replace_tried = true;
    result.replaced = {false, failure.what()};
    text_.clear();
    date_starts_.clear();
    AppendLedgerHead(text_, tariff_);
    return result;
  }
  if (job.keep_aside) {
    result.keep_aside_tried = true;
    result.kept = file_.KeepAside();
    if (!result.kept) return result;
  }
  result.replace_tried = true;
  const std::size_t rows_end = text_.size();
  try {
    AppendLedgerTail(text_, job.last, job.shown, job.corrections, tariff_);
    result.replaced = file_.Replace(text_);
  } catch (const std::exception& failure) {
    result.replaced = {false, failure.what()};
  }
  text_.resize(rows_end);
  return result;
}

}  // namespace ombrisk
