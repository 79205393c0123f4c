// The networks the program has seen its interfaces on, for the plan's dialog to offer: each
// with the name it was last seen by, whether it is metered as the system said, and the last day
// it was seen. The list is kept in memory from the start of a run and written to the settings
// (section "Networks") only while a plan is set, so that a program without a plan writes
// nothing it did not write before; a write happens only when an entry is added or changes
// (another name, another metered flag, a later day), never at every tick.
#pragma once

#include <string>
#include <vector>

#include "ledger/local_date.h"
#include "persist/settings_store.h"
#include "stats/network_source.h"

namespace ombrisk {

struct SeenNetwork {
  std::string id;
  std::string name;
  Metered metered = Metered::kUnknown;
  LocalDate last_seen;

  friend bool operator==(const SeenNetwork&, const SeenNetwork&) = default;
};

// The list as the setting keeps it, and back. An entry that cannot be read (a field that does
// not decode, no id, a bad date, a word for metered that is not "yes", "no" or empty) is left out.
std::string SeenNetworksText(const std::vector<SeenNetwork>& seen);
std::vector<SeenNetwork> ParseSeenNetworks(std::string_view text);

class NetworksSeen {
 public:
  // `settings` outlives this; the list they keep is read when first needed.
  explicit NetworksSeen(SettingsStore& settings) : settings_(settings) {}

  // `network` was seen on `today`; the list is written when it changed and `keep` (a plan is set).
  void Note(const Network& network, const LocalDate& today, bool keep);
  // Writes the list now if it changed since the last write (a plan was just set).
  void Keep();

  // Most recently seen first.
  const std::vector<SeenNetwork>& List();
  const SeenNetwork* Find(const std::string& id);

 private:
  void Load();

  SettingsStore& settings_;
  std::vector<SeenNetwork> seen_;
  bool loaded_ = false;
  bool unwritten_ = false;
};

}  // namespace ombrisk
