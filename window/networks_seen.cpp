/*
 * Remembers networks by id in a list that lives in memory and is stored as one line of text. Load
 * fills the list on first use, Note updates it, and Keep writes it back when unwritten_ says that
 * memory is ahead of the setting. In the text '|' parts the entries and ';' the four fields of
 * each: id, name, metered word and ISO date. SeenNetworksText and ParseSeenNetworks must agree on
 * that form.
 */
#include "window/networks_seen.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "persist/settings.h"
#include "text/escapes.h"

namespace ombrisk {
namespace {

constexpr char kEntrySeparator = '|';
constexpr char kFieldSeparator = ';';
// Handed to PercentEncoded for ids and names, the two free-text fields, so that a separator inside
// one does not split the entry when it is read back.
constexpr std::string_view kMarks = "|;";

std::string_view MeteredWord(Metered metered) {
  switch (metered) {
    case Metered::kYes:
      return "yes";
    case Metered::kNo:
      return "no";
    case Metered::kUnknown:
      break;
  }
  return {};
}

std::optional<Metered> MeteredOf(std::string_view word) {
  if (word == "yes") return Metered::kYes;
  if (word == "no") return Metered::kNo;
  // An empty word is a valid value, the one MeteredWord gives for kUnknown; only an unfamiliar
  // word yields nothing and costs the entry.
  if (word.empty()) return Metered::kUnknown;
  return std::nullopt;
}

// The text up to the next `separator`, taken off the front of `text`.
std::string_view TakeUntil(std::string_view& text, char separator) {
  // Without a separator find gives npos, and the minimum turns it into the whole text. The second
  // minimum keeps remove_prefix within the text then: "a;b" leaves "b", "a" leaves nothing.
  const std::size_t end = std::min(text.find(separator), text.size());
  const std::string_view taken = text.substr(0, end);
  text.remove_prefix(std::min(end + 1, text.size()));
  return taken;
}

std::optional<SeenNetwork> ParseEntry(std::string_view entry) {
  const std::string_view id_field = TakeUntil(entry, kFieldSeparator);
  const std::string_view name_field = TakeUntil(entry, kFieldSeparator);
  const std::string_view metered_field = TakeUntil(entry, kFieldSeparator);
  const std::string_view date_field = entry;
  std::optional<std::string> id = PercentDecoded(id_field);
  std::optional<std::string> name = PercentDecoded(name_field);
  const std::optional<Metered> metered = MeteredOf(metered_field);
  const std::optional<LocalDate> date = ParseIsoDate(date_field);
  // An empty name is accepted, an empty id is not, since entries are told apart by id.
  if (!id || id->empty() || !name || !metered || !date) return std::nullopt;
  return SeenNetwork{std::move(*id), std::move(*name), *metered, *date};
}

}  // namespace

std::string SeenNetworksText(const std::vector<SeenNetwork>& seen) {
  std::string text;
  for (const SeenNetwork& network : seen) {
    if (!text.empty()) text += kEntrySeparator;
    text += PercentEncoded(network.id, kMarks);
    text += kFieldSeparator;
    text += PercentEncoded(network.name, kMarks);
    text += kFieldSeparator;
    text += MeteredWord(network.metered);
    text += kFieldSeparator;
    text += IsoText(network.last_seen);
  }
  return text;
}

std::vector<SeenNetwork> ParseSeenNetworks(std::string_view text) {
  std::vector<SeenNetwork> seen;
  while (!text.empty()) {
    std::optional<SeenNetwork> entry = ParseEntry(TakeUntil(text, kEntrySeparator));
    const bool known = entry && std::any_of(seen.begin(), seen.end(), [&](const SeenNetwork& n) {
                         return n.id == entry->id;
                       });
    // Of two entries with one id the first stays; Note puts changed entries at the front, so that
    // is the one updated later.
    if (entry && !known) seen.push_back(std::move(*entry));
  }
  return seen;
}

void NetworksSeen::Load() {
  if (loaded_) return;
  loaded_ = true;
  seen_ = ParseSeenNetworks(settings_.Read(settings::kNetworksSeen));
}

const std::vector<SeenNetwork>& NetworksSeen::List() {
  Load();
  return seen_;
}

void NetworksSeen::Note(const Network& network, const LocalDate& today, bool keep) {
  if (network.id.empty()) return;
  Load();
  const SeenNetwork now{network.id, network.name, network.metered, today};
  const auto found = std::find_if(seen_.begin(), seen_.end(),
                                  [&](const SeenNetwork& n) { return n.id == network.id; });
  if (found != seen_.end()) {
    // Built as a copy, so it outlives the erase below, which invalidates found.
    SeenNetwork updated = now;
    // A day that went back (the clock was set back) is not the last one seen.
    if (today < found->last_seen) updated.last_seen = found->last_seen;
    if (*found == updated) {
      // Nothing new to record, but a change noted earlier without keep may still be waiting to be
      // written.
      if (keep && unwritten_) Keep();
      return;
    }
    seen_.erase(found);
    seen_.insert(seen_.begin(), updated);
  } else {
    seen_.insert(seen_.begin(), now);
  }
  unwritten_ = true;
  if (keep) Keep();
}

void NetworksSeen::Keep() {
  if (!unwritten_) return;
  settings_.Write(settings::kNetworksSeen, SeenNetworksText(seen_));
  // Cleared only after Write has returned, so a write that throws is tried again by a later Keep.
  unwritten_ = false;
}

// The pointer leads into seen_, so it is good only until a Note that adds or moves an entry.
const SeenNetwork* NetworksSeen::Find(const std::string& id) {
  Load();
  const auto found =
      std::find_if(seen_.begin(), seen_.end(), [&](const SeenNetwork& n) { return n.id == id; });
  return found == seen_.end() ? nullptr : &*found;
}

}  // namespace ombrisk
