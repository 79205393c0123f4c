// Fuzzes the ledger's text form. Any bytes parse without a crash into rows that are sound by
// themselves (valid dates and times, finite costs >= 0, names within the field limit); what was
// read writes out and reads back the same and undamaged, and writing it again gives the same text.
// The input is also used whole as an interface name and as a boot: any bytes survive the
// quoting.
//
// Input: byte 0 picks whether the rest is a ledger's text (even) or a name and a boot split
// at byte 1's position (odd).
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "ledger/ledger_text.h"

namespace {

using ombrisk::LedgerContent;
using ombrisk::LedgerParse;
using ombrisk::LedgerText;
using ombrisk::ParseLedgerText;

std::size_t Lines(std::string_view text) {
  std::size_t lines = 1;
  for (char c : text) {
    if (c == '\n' || c == '\r') ++lines;
  }
  return lines;
}

void CheckSound(const LedgerContent& content, std::string_view input) {
  std::size_t rows = 0;
  for (const auto& [name, days] : content.days) {
    FUZZ_CHECK(name.size() <= ombrisk::kLedgerMaxFieldBytes, "a name of %zu bytes", name.size());
    for (const auto& [date, traffic] : days) {
      FUZZ_CHECK(ombrisk::IsValidDate(date), "an invalid date %s", ombrisk::IsoText(date).c_str());
      FUZZ_CHECK(std::isfinite(traffic.cost) && traffic.cost >= 0.0, "a cost of %.17g",
                 traffic.cost);
      ++rows;
    }
  }
  for (const auto& [name, last] : content.last) {
    if (!last.seen) continue;
    FUZZ_CHECK(ombrisk::IsValidDate(last.seen->date) && last.seen->seconds >= 0 &&
                   last.seen->seconds < ombrisk::kSecondsPerDay,
               "an invalid time %s", ombrisk::IsoMomentText(*last.seen).c_str());
  }
  // every row and every counters row came from a line of its own
  FUZZ_CHECK(rows + content.last.size() <= Lines(input), "%zu rows from %zu lines",
             rows + content.last.size(), Lines(input));
}

void CheckRoundTrip(const LedgerContent& content) {
  const std::string text = LedgerText(content);
  const LedgerParse again = ParseLedgerText(text);
  FUZZ_CHECK(!again.damaged, "the ledger's own text reads damaged: %s", Printable(text).c_str());
  FUZZ_CHECK(again.content == content, "the text does not read back: %s", Printable(text).c_str());
  FUZZ_CHECK(LedgerText(again.content) == text, "the text changes when written again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    const LedgerParse parse = ParseLedgerText(rest);
    CheckSound(parse.content, rest);
    CheckRoundTrip(parse.content);
    return 0;
  }
  const std::size_t split = rest.empty() ? 0 : data[1] % rest.size();
  std::string name(rest.substr(0, split));
  if (name.size() > ombrisk::kLedgerMaxFieldBytes) name.resize(ombrisk::kLedgerMaxFieldBytes);
  std::string boot(rest.substr(split));
  if (boot.size() > ombrisk::kLedgerMaxFieldBytes) boot.resize(ombrisk::kLedgerMaxFieldBytes);
  LedgerContent content;
  content.days[name][{2026, 12, 14}] = {size, split, static_cast<double>(size) / 3.0,
                                        static_cast<std::uint32_t>(split)};
  content.last[name] = {boot, split, size,
                        ombrisk::LocalMoment{{2026, 12, 14}, static_cast<int>(size % 86400)}};
  CheckRoundTrip(content);
  return 0;
}
