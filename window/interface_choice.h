// Which interface the user chose and where it stands now. The chooser stores a position, and
// beside it the chosen entry's name: positions move when interfaces come and go (a VPN, a
// bridge, a USB modem), names do not. Only a pick in the chooser changes the choice; while the
// chosen interface is absent (a modem not up yet at logon) the entry at the stored position
// stands in for it, and the chosen one is metered again as soon as it appears.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stats/c_interfaces.h"

namespace ombrisk {

class InterfaceChoice {
 public:
  // The interface to meter in a snapshot of the table: its 1-based position, and whether it is
  // there as the chosen name (the record found there must still carry that name).
  struct Target {
    std::int64_t position = 0;
    bool by_name = false;
  };

  // The chooser is filled again: its entries' names, position by position.
  void ClearEntries() { entry_names_.clear(); }
  void AddEntry(std::string name) { entry_names_.push_back(std::move(name)); }

  // The name stored at start-up; empty for settings of an older version.
  void SetChosenName(std::string name) { chosen_name_ = std::move(name); }
  const std::string& ChosenName() const { return chosen_name_; }

  // The 0-based entry that holds the chosen name, or nothing: then the stored position
  // stands in for it (also when no name was ever chosen).
  std::optional<int> EntryOfChosenName();

  // The user picked entry `index`: true when its name became the choice and is to be stored.
  bool Picked(int index);

  // Where the interface to meter stands in `snapshot`, the chooser's selection being at
  // `selected` (1-based); nothing when nothing is to be metered this time (the chosen
  // interface went away while it was metered, or the selection lies past the table's end).
  std::optional<Target> Locate(const CInterfaces& snapshot, std::int64_t selected);

  // Whether `record`, found at the target's position, is the interface the target names.
  bool Confirms(const CInterface& record, const Target& target) const {
    return !target.by_name || record.InterfaceName() == chosen_name_;
  }

 private:
  std::vector<std::string> entry_names_;
  std::string chosen_name_;
  // The chosen interface was not in the table when the chooser was filled: the entry at the
  // stored position is metered in its place until it appears.
  bool standing_in_ = false;
};

}  // namespace ombrisk
