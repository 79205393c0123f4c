/*
 * Works through queued notifications from the front, with the caller supplying the clock. Pump
 * offers the head to the tray, and Ended takes the tray's later answer for a balloon. While
 * showing_ is set the head is on screen, so Add and Remove leave it alone.
 */
#include "window/notification_queue.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "base/app_title.h"

namespace ombrisk {

void NotificationQueue::Add(const std::string& key, std::string text, Seen on_seen) {
  const auto found = std::ranges::find(queue_, key, &Entry::key);
  if (found == queue_.end()) {
    queue_.push_back({key, std::move(text), std::move(on_seen)});
    return;
  }
  if (showing_ && found == queue_.begin()) return;
  found->text = std::move(text);
  found->on_seen = std::move(on_seen);
}

void NotificationQueue::Remove(std::string_view key) {
  const auto found = std::ranges::find(queue_, key, &Entry::key);
  if (found == queue_.end() || (showing_ && found == queue_.begin())) return;
  queue_.erase(found);
}

bool NotificationQueue::Holds(std::string_view key) const {
  return std::ranges::find(queue_, key, &Entry::key) != queue_.end();
}

void NotificationQueue::HeadSeen() {
  // Moved out before the pop destroys the entry. The callback runs last, when the queue is
  // consistent again, so it may throw or queue the same key anew.
  Seen on_seen = std::move(queue_.front().on_seen);
  queue_.pop_front();
  showing_ = false;
  if (on_seen) on_seen();
}

void NotificationQueue::Pump(TrayHost& tray, std::int64_t now_ms) {
  // A tray that never answers for its balloon: seen by now, if anyone was there.
  if (showing_ && now_ms - showing_since_ms_ >= kWordWaitMs) HeadSeen();
  while (!showing_ && !queue_.empty()) {
    if (next_ms_ && now_ms < *next_ms_) return;
    next_ms_.reset();
    switch (tray.Notify(kAppTitle, queue_.front().text)) {
      case NotifyResult::kNotShown:
        next_ms_ = now_ms + kRetryMs;
        return;
      case NotifyResult::kShowing:
        showing_ = true;
        showing_since_ms_ = now_ms;
        return;
      case NotifyResult::kSeen:
        HeadSeen();
        // Leaves only the switch; the loop goes on to the next entry.
        break;
    }
  }
}

void NotificationQueue::Ended(bool seen, std::int64_t now_ms) {
  if (!showing_) return;  // a word on a balloon already counted
  // With kMaxShows at 3, the first two unseen ends bring a repeat and the third counts as seen.
  if (seen || ++queue_.front().shows >= kMaxShows) {
    HeadSeen();
    return;
  }
  showing_ = false;
  next_ms_ = now_ms + kAgainMs;
}

}  // namespace ombrisk
