/*
 * Tracks unsaved typing in the two price boxes and writes a box's text to its setting once. Typed
 * marks a price pending; FocusLeft and StorePaused lead to Store, which clears the mark and
 * writes, so a price without new keys is not written again.
 */
#include "window/prices.h"

#include "text/price_parse.h"

namespace ombrisk {

Prices ReadPrices(std::string_view incoming, std::string_view outgoing, const Locale& locale) {
  return Prices{ParsePrice(incoming, locale), ParsePrice(outgoing, locale)};
}

PriceSaving::PriceSaving(const TextBox& incoming, const TextBox& outgoing, SettingsStore& settings)
    : incoming_{incoming, settings::kText1},
      outgoing_{outgoing, settings::kText2},
      settings_(settings) {}

void PriceSaving::Typed(Box box, std::int64_t now_ms) {
  Price& price = Of(box);
  price.pending = true;
  // A new key restarts the pause: keys at 1000 and 1300 put the store at 1800 or later.
  price.edited_ms = now_ms;
}

void PriceSaving::FocusLeft(Box box) { Store(Of(box)); }

void PriceSaving::StorePaused(std::int64_t now_ms) {
  for (Price* price : {&incoming_, &outgoing_}) {
    if (price->pending && now_ms - price->edited_ms >= kPauseMs) Store(*price);
  }
}

void PriceSaving::ForgetPending() {
  incoming_.pending = false;
  outgoing_.pending = false;
}

void PriceSaving::Store(Price& price) {
  if (!price.pending) return;
  // Cleared first: a store that refuses the write is told once, not at every tick.
  price.pending = false;
  settings_.Write(price.setting, price.text.Text());
}

}  // namespace ombrisk
