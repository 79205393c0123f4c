// Fuzzes the ledger's text form. Any bytes parse without a crash into rows that are sound by
// themselves (valid dates and times, finite costs >= 0, names within the field limit); what was
// read writes out and reads back the same and undamaged, and writing it again gives the same text.
// What was read, written and cut short at a point the input picks, reads damaged and gives no
// row other figures than written. The input is also used whole as an interface name and as a
// boot: any bytes survive the quoting.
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

// The text of `content` cut to `size` bytes (less than the whole).
void CheckCut(const LedgerContent& content, std::size_t size) {
  const std::string text = LedgerText(content);
  size %= text.size();
  const LedgerParse parse = ParseLedgerText(std::string_view(text).substr(0, size));
  FUZZ_CHECK(parse.damaged && !parse.damage.empty(), "a text cut at %zu reads sound: %s", size,
             Printable(text).c_str());
  for (const auto& [name, last] : parse.content.last) {
    const auto written = content.last.find(name);
    FUZZ_CHECK(written != content.last.end() && written->second == last,
               "a cut at %zu gives counters not written: %s", size, Printable(text).c_str());
  }
  for (const auto& [name, days] : parse.content.days) {
    for (const auto& [date, row] : days) {
      const auto written = content.days.find(name);
      FUZZ_CHECK(written != content.days.end() && written->second.contains(date) &&
                     written->second.at(date) == row,
                 "a cut at %zu gives a day not written: %s", size, Printable(text).c_str());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    const LedgerParse parse = ParseLedgerText(rest);
    CheckSound(parse.content, rest);
    CheckRoundTrip(parse.content);
    CheckCut(parse.content, size);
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
                        ombrisk::LocalMoment{{2026, 12, 14}, static_cast<int>(size % 86400)},
                        size * split};
  CheckRoundTrip(content);
  CheckCut(content, size * 7 + split);
  return 0;
}
