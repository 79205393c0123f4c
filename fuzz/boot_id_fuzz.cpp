// Fuzzes the boot id as the Linux program reads it: the input is the whole boot id file, read
// by BootIdentityLinux from a file of the run's own. Its boot is the file's first line without
// blanks (spaces, tabs, CR, LF) at either end, and none from a file past 4096 bytes; it names
// this boot and nothing else (no empty text, no longer or shorter one). Stored with the
// ledger's last counters, it reads back from the ledger's text as the same boot, the rest of
// its row with it.
//
// The boot id a kernel gives is a UUID; this reads whatever the file holds.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "fuzz/fuzz_check.h"
#include "ledger/ledger.h"
#include "ledger/ledger_file_linux.h"
#include "ledger/ledger_text.h"

namespace {

constexpr std::size_t kLargestFile = 4096;

// The run's folder, on a memory file system when there is one; removed at exit.
const std::filesystem::path& Scratch() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    std::string name = (base / "ombrisk-boot-fuzz-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(name.data()) != nullptr, "cannot make %s", name.c_str());
    std::atexit([] { std::filesystem::remove_all(Scratch()); });
    return std::filesystem::path(name);
  }();
  return folder;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  FUZZ_CHECK(fd >= 0, "cannot write %s", path.c_str());
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    FUZZ_CHECK(wrote > 0, "cannot write %s", path.c_str());
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  ::close(fd);
}

FUZZ_UNCOVERED std::string ExpectedBoot(std::string_view file) {
  if (file.size() > kLargestFile) return {};
  std::string_view line = file.substr(0, file.find('\n'));
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!line.empty() && blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && blank(line.back())) line.remove_suffix(1);
  return std::string(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = (Scratch() / "boot_id").string();
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  WriteFile(path, file);
  const ombrisk::BootIdentityLinux boot(path);
  const std::string expected = ExpectedBoot(file);
  const std::string current = boot.Current();
  FUZZ_CHECK(current == expected, "the boot reads \"%s\", not \"%s\"", Printable(current).c_str(),
             Printable(expected).c_str());
  FUZZ_CHECK(boot.SameBoot(current) == !current.empty(), "the boot does not name itself");
  FUZZ_CHECK(!boot.SameBoot(""), "an empty text names the boot");
  FUZZ_CHECK(!boot.SameBoot(current + "0") && !boot.SameBoot(current + " "),
             "a longer text names the boot");
  if (!current.empty()) {
    FUZZ_CHECK(
        !boot.SameBoot(current.substr(1)) && !boot.SameBoot(current.substr(0, current.size() - 1)),
        "a shorter text names the boot");
  }

  // Through the ledger's file, as a restart finds it. A field is at most kLedgerMaxFieldBytes.
  if (current.size() > ombrisk::kLedgerMaxFieldBytes) return 0;
  // The whole row reads back: the boot beside the counters, the time and the interface's index.
  ombrisk::LedgerContent content;
  const ombrisk::LastCounters last{current, 1, 2, ombrisk::LocalMoment{{2026, 12, 14}, 3600}, 7};
  content.last["eth0"] = last;
  const ombrisk::LedgerParse parse = ombrisk::ParseLedgerText(ombrisk::LedgerText(content));
  FUZZ_CHECK(!parse.damaged && parse.content.last.contains("eth0"),
             "the ledger with the boot reads damaged");
  const std::string& stored = parse.content.last.at("eth0").boot;
  FUZZ_CHECK(stored == current, "the ledger gives back \"%s\" for \"%s\"",
             Printable(stored).c_str(), Printable(current).c_str());
  FUZZ_CHECK(parse.content.last.at("eth0") == last, "the row of the boot \"%s\" reads back changed",
             Printable(current).c_str());
  FUZZ_CHECK(boot.SameBoot(stored) == !current.empty(), "the stored boot names another");
  return 0;
}
