// The window's session figures: received, sent and the session's cost in their captions, and
// what they were last worked out from, so that a tick whose figures did not move formats
// nothing again (a meter hidden on a quiet line spends its ticks on the table's reads).
#pragma once

#include "stats/meter.h"
#include "stats/traffic_cost.h"
#include "text/locale.h"
#include "window/controls.h"

namespace ombrisk {

class FigureDisplay {
 public:
  // The captions and the locale outlive this.
  FigureDisplay(Label& received, Label& sent, Label& cost, const Locale& locale);

  // Shows the session's figures at the boxes' `prices` (the ones the ledger and the tip price
  // at this tick): each caption whose figure moved since the last call is set again; the cost
  // moves with the octets or with a price that is not the same bit for bit. True when the cost
  // moved (its caption was set again).
  bool Show(const Octets& octets, const Prices& prices);
  // The session's cost as last shown.
  double Total() const { return total_; }

  // Nothing shown counts any more (the locale changed): the next Show sets every caption again.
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
  Prices prices_;
  double total_ = 0.0;
  bool tip_had_plan_ = false;  // the tip holds a period line
};

}  // namespace ombrisk
