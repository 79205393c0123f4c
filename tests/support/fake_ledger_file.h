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
  std::optional<std::string> content;  // the file's bytes; nullopt: no file
  std::vector<std::string> aside;      // the copies kept aside, oldest first
  std::vector<std::string> calls;
  bool lock_free = true;  // false: another copy holds the writer's lock
  bool fail_read = false;
  bool fail_replace = false;
  bool fail_keep_aside = false;
  int replaces = 0;  // successful ones

  bool TryLock() override {
    calls.emplace_back("TryLock");
    return lock_free;
  }
  std::optional<std::string> Read() override {
    calls.emplace_back("Read");
    if (fail_read) return std::nullopt;
    return content;
  }
  bool Exists() const override { return content.has_value(); }
  bool Replace(const std::string& text) override {
    calls.emplace_back("Replace");
    if (fail_replace) return false;
    content = text;
    ++replaces;
    return true;
  }
  bool KeepAside() override {
    calls.emplace_back("KeepAside");
    if (fail_keep_aside || !content) return false;
    aside.push_back(*content);
    return true;
  }
  std::string Folder() const override { return "/home/user/.local/share/Vellicor"; }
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
