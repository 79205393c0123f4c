#include "window/figure_display.h"

#include <bit>
#include <cstdint>

#include "window/display_texts.h"

namespace ombrisk {
namespace {

// The same bits: the cost worked out again would be the same to the last bit. Compared as
// numbers, 0 and -0 would be one price, and the total kept would not be the one -0 gives.
bool SamePrice(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

FigureDisplay::FigureDisplay(Label& received, Label& sent, Label& cost, const Locale& locale)
    : received_caption_(received), sent_caption_(sent), cost_caption_(cost), locale_(locale) {}

bool FigureDisplay::Show(const Octets& octets, const Prices& prices) {
  const bool received_moved = !valid_ || octets.received != octets_.received;
  const bool sent_moved = !valid_ || octets.sent != octets_.sent;
  if (received_moved) received_caption_.SetCaption(ReceivedCaption(octets.received, locale_));
  if (sent_moved) sent_caption_.SetCaption(SentCaption(octets.sent, locale_));
  const bool prices_moved =
      !valid_ || !SamePrice(prices.in, prices_.in) || !SamePrice(prices.out, prices_.out);
  if (prices_moved) prices_ = prices;
  const bool cost_moved = received_moved || sent_moved || prices_moved;
  if (cost_moved) {
    total_ = TrafficCost(octets.received, octets.sent, prices_);
    cost_caption_.SetCaption(CostCaption(total_, locale_));
  }
  valid_ = true;
  octets_ = octets;
  return cost_moved;
}

bool FigureDisplay::TipDue(bool cost_moved, bool plan_shown) {
  // The tick after a plan goes away is still due, which removes its line; the next one depends on
  // the cost alone.
  const bool due = cost_moved || plan_shown || tip_had_plan_;
  tip_had_plan_ = plan_shown;
  return due;
}

}  // namespace ombrisk
