// The ledger's file in memory, with a switch for each way the real one can fail, and a boot
// identity that is a plain text. The fake keeps every call in order ("TryLock", "Read",
// "Replace", "KeepAside"), so a test sees that a copy was kept before the file was replaced.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ledger/ledger_file.h"

namespace ombrisk::testing {

class FakeLedgerFile : public LedgerFile {
 public:
  static constexpr const char* kPath = "/home/user/.local/share/Vellicor/ledger.csv";

  std::optional<std::string> content;  // the file's bytes; nullopt: no file
  std::vector<std::string> aside;      // the copies kept aside, oldest first
  std::vector<std::string> calls;
  bool lock_free = true;  // false: the lock is not taken, `lock_refusal` says how
  LedgerLock::Outcome lock_refusal = LedgerLock::Outcome::kHeld;
  std::string lock_reason = "Read-only file system";
  // Reads fail this way (kPassing or kLasting) while `failing_reads` is not zero; it counts
  // down at each read, and -1 never does.
  LedgerRead::Outcome read_failure = LedgerRead::Outcome::kPassing;
  int failing_reads = 0;
  std::string read_reason = "Resource busy";
  bool fail_replace = false;
  std::string replace_reason = "No space left on device";
  bool fail_keep_aside = false;
  std::string keep_aside_reason = "Permission denied";
  int replaces = 0;  // successful ones

  LedgerLock TryLock() override {
    calls.emplace_back("TryLock");
    if (lock_free) return {LedgerLock::Outcome::kTaken, {}};
    if (lock_refusal == LedgerLock::Outcome::kHeld) return {LedgerLock::Outcome::kHeld, {}};
    return {lock_refusal, lock_reason};
  }
  LedgerRead Read() override {
    calls.emplace_back("Read");
    if (failing_reads != 0) {
      if (failing_reads > 0) --failing_reads;
      return {read_failure, {}, read_reason};
    }
    if (!content) return {LedgerRead::Outcome::kNoFile, {}, {}};
    return {LedgerRead::Outcome::kRead, *content, {}};
  }
  LedgerWrite Replace(const std::string& text) override {
    calls.emplace_back("Replace");
    if (fail_replace) return {false, replace_reason};
    content = text;
    ++replaces;
    return {true, {}};
  }
  LedgerWrite KeepAside() override {
    calls.emplace_back("KeepAside");
    if (fail_keep_aside) return {false, keep_aside_reason};
    if (!content) return {false, "No such file or directory"};
    aside.push_back(*content);
    return {true, {}};
  }
  std::string Folder() const override { return "/home/user/.local/share/Vellicor"; }
  std::string Path() const override { return kPath; }
};

// Boots are named by a text; the same text is the same boot.
class FakeBootIdentity : public BootIdentity {
 public:
  explicit FakeBootIdentity(std::string boot) : boot_(std::move(boot)) {}
  std::string Current() const override { return boot_; }
  bool SameBoot(const std::string& recorded) const override { return recorded == boot_; }

 private:
  std::string boot_;
};

}  // namespace ombrisk::testing
