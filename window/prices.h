// The window's two price boxes as the program uses them: read into numbers once a refresh, and
// stored as typed when typing pauses, when the focus leaves a box, and at the session's end.
#pragma once

#include <cstdint>
#include <string_view>

#include "persist/settings.h"
#include "persist/settings_store.h"
#include "stats/traffic_cost.h"
#include "text/locale.h"
#include "window/controls.h"

namespace ombrisk {

// The boxes' texts read leniently (ParsePrice), with the user's decimal separator or the point.
Prices ReadPrices(std::string_view incoming, std::string_view outgoing, const Locale& locale);

// A typed price is stored when typing has paused, so no keystroke waits for the settings' file,
// and when the focus leaves its box; a run that ends without unloading the window (killed,
// crashed) loses at most the last moment's keys.
class PriceSaving {
 public:
  enum class Box { kIncoming, kOutgoing };  // Text1, Text2

  // How long typing must pause before a typed price is stored.
  static constexpr std::int64_t kPauseMs = 500;

  // The boxes and the store outlive this.
  PriceSaving(const TextBox& incoming, const TextBox& outgoing, SettingsStore& settings);

  // A key came in the box at `now_ms`.
  void Typed(Box box, std::int64_t now_ms);
  // The focus left the box: a price typed into it and not stored yet is stored now.
  void FocusLeft(Box box);
  // Stores each price whose typing has paused by `now_ms`.
  void StorePaused(std::int64_t now_ms);
  // Both prices are about to be stored as they stand: nothing typed is pending any more.
  void ForgetPending();
  bool Pending(Box box) const { return Of(box).pending; }

 private:
  struct Price {
    const TextBox& text;
    const settings::Setting& setting;
    bool pending = false;
    std::int64_t edited_ms = 0;
  };
  Price& Of(Box box) { return box == Box::kIncoming ? incoming_ : outgoing_; }
  const Price& Of(Box box) const { return box == Box::kIncoming ? incoming_ : outgoing_; }
  void Store(Price& price);

  Price incoming_;
  Price outgoing_;
  SettingsStore& settings_;
};

}  // namespace ombrisk
