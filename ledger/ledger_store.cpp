#include "ledger/ledger_store.h"

#include <optional>
#include <string>
#include <utility>

#include "ledger/ledger_text.h"

namespace ombrisk {

LedgerStore::LedgerStore(LedgerFile& file, const BootIdentity& boot, std::int64_t now_ms)
    : file_(file), boot_(boot), ledger_({}, boot), minute_start_ms_(now_ms) {
  status_.writer = file_.TryLock();
  Load();
}

void LedgerStore::Load() {
  // No file yet is an empty ledger; a file that is there and cannot be read is treated as a
  // damaged one: kept aside before anything is written over it.
  const std::optional<std::string> text = file_.Read();
  LedgerParse parse = text ? ParseLedgerText(*text) : LedgerParse{};
  if (!text && file_.Exists()) parse.damaged = true;
  status_.damaged = parse.damaged;
  must_keep_aside_ = status_.writer && parse.damaged;
  ledger_ = Ledger(std::move(parse.content), boot_);
  saved_revision_ = ledger_.revision();
}

void LedgerStore::Count(const std::string& interface_name, std::uint64_t received_total,
                        std::uint64_t sent_total, double price_in, double price_out,
                        const LocalMoment& now, std::int64_t now_ms) {
  if (!status_.writer) return;
  ledger_.Count(interface_name, received_total, sent_total, price_in, price_out, now, now_ms);
}

void LedgerStore::Tick(std::int64_t now_ms) {
  if (now_ms - minute_start_ms_ < kSaveIntervalMs) return;
  if (status_.writer) {
    if (ledger_.revision() == saved_revision_) return;  // the minute waits for a change
    minute_start_ms_ = now_ms;
    Save();
    return;
  }
  minute_start_ms_ = now_ms;
  if (file_.TryLock()) status_.writer = true;
  Load();
}

void LedgerStore::Reload() {
  if (!status_.writer) Load();
}

void LedgerStore::Flush() {
  if (status_.writer && ledger_.revision() != saved_revision_) Save();
}

void LedgerStore::Save() {
  if (must_keep_aside_) {
    status_.keep_aside_failed = !file_.KeepAside();
    if (status_.keep_aside_failed) return;
    must_keep_aside_ = false;
    status_.kept_aside = true;
  }
  const std::uint64_t revision = ledger_.revision();
  status_.save_failed = !file_.Replace(LedgerText(ledger_.content()));
  if (!status_.save_failed) saved_revision_ = revision;
}

}  // namespace ombrisk
