// The window's session figures: received, sent and the session's cost in their captions, and
// what they were last worked out from, so that a tick whose figures did not move formats
// nothing again (a meter hidden on a quiet line spends its ticks on the table's reads).
#pragma once

#include "stats/meter.h"
#include "stats/traffic_cost.h"
#include "text/locale.h"
#include "window/controls.h"
#include "window/prices.h"

namespace ombrisk {

class FigureDisplay {
 public:
  // The captions and the locale outlive this.
  FigureDisplay(Label& received, Label& sent, Label& cost, const Locale& locale);

  // Shows the session's figures: each caption whose figure moved since the last call is set
  // again. The price boxes' texts are read (ReadPrices) only when they or the separators they
  // were typed with changed. True when the cost moved (its caption was set again).
  bool Show(const Octets& octets, const TypedPrice& price_in, const TypedPrice& price_out);
  // The session's cost as last shown.
  double Total() const { return total_; }
  // The boxes' texts of the last Show, read: what the ledger and the tip price at.
  const Prices& CurrentPrices() const { return prices_; }

  // Nothing shown counts any more (the locale changed): the next Show sets every caption again
  // and reads the boxes again.
  void Forget() { valid_ = false; }

  // Whether the tip is to be worked out again this tick: the cost moved, or a period line is
  // (`plan_shown`) or was in it; notes what the tip holds from now on.
  bool TipDue(bool cost_moved, bool plan_shown);

 private:
  Label& received_caption_;
  Label& sent_caption_;
  Label& cost_caption_;
  const Locale& locale_;
  bool valid_ = false;
  Octets octets_;
  TypedPrice price_in_;
  TypedPrice price_out_;
  Prices prices_;
  double total_ = 0.0;
  bool tip_had_plan_ = false;  // the tip holds a period line
};

}  // namespace ombrisk
