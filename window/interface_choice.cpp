#include "window/interface_choice.h"

namespace ombrisk {
namespace {

// The 1-based position of the first record named `name`, or 0.
std::int64_t PositionOfName(const CInterfaces& interfaces, const std::string& name) {
  std::int64_t position = 0;
  for (const CInterfacePtr& record : interfaces) {
    ++position;
    if (record->InterfaceName() == name) return position;
  }
  return 0;
}

}  // namespace

std::optional<int> InterfaceChoice::EntryOfChosenName() {
  if (chosen_name_.empty()) return std::nullopt;
  for (std::size_t i = 0; i < entry_names_.size(); ++i) {
    if (entry_names_[i] == chosen_name_) {
      standing_in_ = false;
      return static_cast<int>(i);
    }
  }
  // Not here (a modem, a VPN or a hotspot not up yet): the entry at the stored position stands
  // in for it, and the name stays the user's choice.
  standing_in_ = true;
  return std::nullopt;
}

bool InterfaceChoice::Picked(int index) {
  if (index < 0 || index >= static_cast<int>(entry_names_.size())) return false;
  const std::string& name = entry_names_[static_cast<std::size_t>(index)];
  standing_in_ = false;
  if (name.empty() || name == chosen_name_) return false;
  chosen_name_ = name;
  return true;
}

std::optional<InterfaceChoice::Target> InterfaceChoice::Locate(const CInterfaces& snapshot,
                                                               std::int64_t selected) {
  if (!chosen_name_.empty()) {
    // The chosen interface by its name, wherever interfaces that came or went put it.
    const std::int64_t position = PositionOfName(snapshot, chosen_name_);
    if (position != 0) {
      standing_in_ = false;  // back: metered by its name again
      return Target{position, true};
    }
    // Gone while it was metered: nothing else is metered in its place. Absent since the
    // start: the entry selected by position stands in, as without a name.
    if (!standing_in_) return std::nullopt;
  }
  // The position must exist in the snapshot; a position equal to the count passes.
  if (selected > snapshot.Count()) return std::nullopt;
  return Target{selected, false};
}

}  // namespace ombrisk
