#include "persist/stored_prices.h"

#include <algorithm>
#include <string_view>

#include "persist/settings.h"
#include "persist/settings_store.h"
#include "stats/traffic_cost.h"
#include "text/locale.h"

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

}  // namespace ombrisk
