// The notifications the program gives outside its window (the plan's warnings, the ledger's
// notices), one at a time. A balloon replaces the one before it, so the next goes to the tray
// only once the one on screen has been seen: a notification service took it, or the balloon
// stayed its time or was clicked. One the tray could not show is offered again kRetryMs later;
// one that went before its time (replaced by another, its icon gone) goes back to the head and
// is shown again kAgainMs later, kMaxShows times at most, after which it counts as seen rather
// than come back for ever. A tray that never says how a balloon ended holds the others back
// kWordWaitMs at most: then the balloon counts as seen.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "window/hosts.h"

namespace ombrisk {

class NotificationQueue {
 public:
  static constexpr std::int64_t kRetryMs = 60'000;
  static constexpr std::int64_t kAgainMs = 5'000;
  static constexpr std::int64_t kWordWaitMs = 600'000;
  static constexpr int kMaxShows = 3;

  // Runs once the notification was seen; it may throw (a settings store that fails loudly):
  // the notification has left the queue by then.
  using Seen = std::function<void()>;

  // Queues a notification after the others. One with the same key already queued keeps its
  // place and takes the new text unless it is on screen.
  void Add(const std::string& key, std::string text, Seen on_seen);
  // Takes a queued notification out, unless it is on screen.
  void Remove(std::string_view key);
  bool Holds(std::string_view key) const;
  bool Empty() const { return queue_.empty(); }

  // Hands the head to the tray when nothing is on screen and its time has come; the ones a
  // notification service takes go one after another in the same call.
  void Pump(TrayHost& tray, std::int64_t now_ms);
  // The tray's word on the balloon on screen: seen (its time, a click) or gone before its time.
  void Ended(bool seen, std::int64_t now_ms);

 private:
  struct Entry {
    std::string key;
    std::string text;
    Seen on_seen;
    int shows = 0;  // times it went on screen and was not seen
  };
  // The head was seen: it leaves the queue, then its Seen runs.
  void HeadSeen();

  std::deque<Entry> queue_;
  // The head is on screen, since then, waiting for the tray's word.
  bool showing_ = false;
  std::int64_t showing_since_ms_ = 0;
  std::optional<std::int64_t> next_ms_;  // nothing is handed to the tray before then
};

}  // namespace ombrisk
