#include "window/prices.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "text/price_parse.h"

namespace ombrisk {
namespace {

// Whether a stored text can be the separator a number was typed with: a digit, a sign or a blank
// in it would change where the numbers it reads end, so such a text is taken for no separator.
bool SoundSeparator(std::string_view separator) {
  return !separator.empty() && std::ranges::none_of(separator, [](char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == ' ' || c == '\t' || c == '\n';
  });
}

}  // namespace

std::string SeparatorOf(const Locale& locale) {
  // A locale without a separator reads the point alone, as the point's own locale does.
  return locale.decimal_separator.empty() ? std::string(".") : locale.decimal_separator;
}

double PriceOf(const TypedPrice& price) {
  Locale typed_under;
  typed_under.decimal_separator = price.separator;
  return ParsePrice(price.text, typed_under);
}

Prices ReadPrices(const TypedPrice& incoming, const TypedPrice& outgoing) {
  return Prices{PriceOf(incoming), PriceOf(outgoing)};
}

TypedPrice StoredPrice(const SettingsStore& settings, const settings::Setting& text,
                       const settings::Setting& separator, const Locale& current) {
  TypedPrice price{settings.Read(text), settings.Read(separator)};
  if (!SoundSeparator(price.separator)) price.separator = SeparatorOf(current);
  return price;
}

Prices ReadStoredPrices(const SettingsStore& settings, const Locale& current) {
  return ReadPrices(StoredPrice(settings, settings::kText1, settings::kText1Separator, current),
                    StoredPrice(settings, settings::kText2, settings::kText2Separator, current));
}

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
  return TypedPrice{slot.text.Text(),
                    slot.separator.empty() ? SeparatorOf(locale_) : slot.separator};
}

TypedPrice PriceSaving::Price(Box box) const { return PriceIn(Of(box)); }

Prices PriceSaving::Current() const { return ReadPrices(PriceIn(incoming_), PriceIn(outgoing_)); }

const Prices& PriceSaving::Read() {
  TypedPrice in = PriceIn(incoming_);
  TypedPrice out = PriceIn(outgoing_);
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
    if (slot->pending && now_ms - slot->edited_ms >= kPauseMs) Store(*slot);
  }
}

void PriceSaving::StoreBoth() {
  Store(incoming_);
  Store(outgoing_);
}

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
