// The window's two price boxes as the program uses them: read into numbers once a refresh, and
// stored as typed when typing pauses, when the focus leaves a box, and at the session's end.
//
// A box's text is read with the decimal separator of the settings it was typed under, which is
// stored beside the text (stats/traffic_cost.h reads a typed price, persist/stored_prices.h the
// stored ones).
#pragma once

#include <cstdint>
#include <string>

#include "persist/settings.h"
#include "persist/settings_store.h"
#include "stats/traffic_cost.h"
#include "text/locale.h"
#include "window/controls.h"

namespace ombrisk {

// The two boxes' prices: restored from the settings, priced with the separator each was typed
// with, and stored with it. A typed price is stored when typing has paused, so no keystroke
// waits for the settings' file, and when the focus leaves its box; a run that ends without
// unloading the window (killed, crashed) loses at most the last moment's keys.
class PriceSaving {
 public:
  enum class Box { kIncoming, kOutgoing };  // Text1, Text2

  // How long typing must pause before a typed price is stored.
  static constexpr std::int64_t kPauseMs = 500;

  // The boxes, the store and the locale outlive this; the locale is the user's of the moment
  // (it may change during the run), the one a key typed now is typed under.
  PriceSaving(TextBox& incoming, TextBox& outgoing, SettingsStore& settings, const Locale& locale);

  // The box's stored text into the box, and the separator it was typed with.
  void Restore(Box box);
  // The box's text and the separator it is read with.
  TypedPrice Price(Box box) const;
  // What both boxes are priced at now.
  Prices Current() const;
  // The same, read once a refresh for everything the refresh prices: the texts are parsed again
  // only when they or the separators they are read with changed since the last read.
  const Prices& Read();

  // A key came in the box at `now_ms`: its text is typed under the locale of the moment.
  void Typed(Box box, std::int64_t now_ms);
  // The focus left the box: a price typed into it and not stored yet is stored now.
  void FocusLeft(Box box);
  // Stores each price whose typing has paused by `now_ms`.
  void StorePaused(std::int64_t now_ms);
  // Both prices as they stand, pending or not (the session's end); nothing is pending after.
  void StoreBoth();
  // Both prices are about to be stored as they stand: nothing typed is pending any more.
  void ForgetPending();
  bool Pending(Box box) const { return Of(box).pending; }

 private:
  struct Slot {
    TextBox& text;
    const settings::Setting& text_setting;
    const settings::Setting& separator_setting;
    std::string separator = {};  // empty until restored or typed: the locale's then
    bool pending = false;
    std::int64_t edited_ms = 0;
  };
  Slot& Of(Box box) { return box == Box::kIncoming ? incoming_ : outgoing_; }
  const Slot& Of(Box box) const { return box == Box::kIncoming ? incoming_ : outgoing_; }
  TypedPrice PriceIn(const Slot& slot) const;
  void Store(Slot& slot);

  Slot incoming_;
  Slot outgoing_;
  SettingsStore& settings_;
  const Locale& locale_;
  // What Read last parsed, and the prices it read from them.
  bool read_once_ = false;
  TypedPrice read_in_;
  TypedPrice read_out_;
  Prices read_;
};

}  // namespace ombrisk
