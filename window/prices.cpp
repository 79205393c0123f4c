/*
 * Keeps each price box's text together with its separator, pending mark and last key time in a
 * slot. A key marks the slot pending; a pause or the focus leaving then sends it through Store,
 * which clears the mark. Pricing and storing both go through PriceIn, so they pair a text with the
 * same separator.
 */
#include "window/prices.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "persist/settings.h"
#include "persist/settings_store.h"
#include "persist/stored_prices.h"
#include "stats/traffic_cost.h"
#include "text/locale.h"
#include "window/controls.h"

namespace ombrisk {

PriceSaving::PriceSaving(TextBox& incoming, TextBox& outgoing, SettingsStore& settings,
                         const Locale& locale)
    : incoming_{incoming, settings::kText1, settings::kText1Separator},
      outgoing_{outgoing, settings::kText2, settings::kText2Separator},
      settings_(settings),
      locale_(locale) {}

void PriceSaving::Restore(Box box) {
  Slot& slot = Of(box);
  const TypedPrice stored =
      StoredPrice(settings_, slot.text_setting, slot.separator_setting, locale_);
  slot.separator = stored.separator;
  slot.text.SetText(stored.text);
}

TypedPrice PriceSaving::PriceIn(const Slot& slot) const {
  // With an empty separator the price follows the locale, so a locale change alone can make Read
  // parse again.
  return TypedPrice{slot.text.Text(),
                    slot.separator.empty() ? SeparatorOf(locale_) : slot.separator};
}

TypedPrice PriceSaving::Price(Box box) const { return PriceIn(Of(box)); }

Prices PriceSaving::Current() const { return ReadPrices(PriceIn(incoming_), PriceIn(outgoing_)); }

const Prices& PriceSaving::Read() {
  TypedPrice in = PriceIn(incoming_);
  TypedPrice out = PriceIn(outgoing_);
  // Without the flag, a first read equal to the default-made members would return prices never
  // parsed.
  if (!read_once_ || in != read_in_ || out != read_out_) {
    read_ = ReadPrices(in, out);
    read_in_ = std::move(in);
    read_out_ = std::move(out);
    read_once_ = true;
  }
  return read_;
}

void PriceSaving::Typed(Box box, std::int64_t now_ms) {
  Slot& slot = Of(box);
  slot.separator = SeparatorOf(locale_);
  slot.pending = true;
  slot.edited_ms = now_ms;
}

void PriceSaving::FocusLeft(Box box) {
  Slot& slot = Of(box);
  if (slot.pending) Store(slot);
}

void PriceSaving::StorePaused(std::int64_t now_ms) {
  for (Slot* slot : {&incoming_, &outgoing_}) {
    // Each key restarts the wait: after a last key at 1000 ms, a call at 1499 stores nothing and
    // one at 1500 does.
    if (slot->pending && now_ms - slot->edited_ms >= kPauseMs) Store(*slot);
  }
}

void PriceSaving::StoreBoth() {
  Store(incoming_);
  Store(outgoing_);
}

// Writes nothing itself: a typed price the caller then fails to store is no longer picked up by
// StorePaused.
void PriceSaving::ForgetPending() {
  incoming_.pending = false;
  outgoing_.pending = false;
}

void PriceSaving::Store(Slot& slot) {
  // Cleared first: a store that refuses the write is told once, not at every tick.
  slot.pending = false;
  const TypedPrice price = PriceIn(slot);
  // The text first, as it stands; the separator beside it says what number it is.
  settings_.Write(slot.text_setting, price.text);
  settings_.Write(slot.separator_setting, price.separator);
}

}  // namespace ombrisk
