// The window's two prices as the settings keep them: each box's text with the decimal separator
// it was typed with stored beside it. Settings of earlier versions hold only the texts: they are
// read with the user's separator of the moment, as they always were, and the separator goes
// with the text from the next store on.
#pragma once

#include "persist/settings.h"
#include "persist/settings_store.h"
#include "stats/traffic_cost.h"
#include "text/locale.h"

namespace ombrisk {

// A box's stored text with the separator stored beside it; without one (an earlier version's
// settings), or with one that no typed number could hold (a digit, a sign, a blank), the
// separator of `current`.
TypedPrice StoredPrice(const SettingsStore& settings, const settings::Setting& text,
                       const settings::Setting& separator, const Locale& current);
// Both stored prices, as the window prices them when it starts with these settings.
Prices ReadStoredPrices(const SettingsStore& settings, const Locale& current);

}  // namespace ombrisk
