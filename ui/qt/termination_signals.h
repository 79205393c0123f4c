// SIGTERM, SIGINT and SIGHUP end the program in order: the handler only writes a byte to a
// pipe, and the event loop, seeing the byte, unloads the form (icon deleted, settings stored).
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace ombrisk {

class TerminationSignals {
 public:
  // One instance per program. `on_signal` runs on the event loop's thread.
  explicit TerminationSignals(std::function<void()> on_signal);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void Drain();

  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void()> on_signal_;
};

}  // namespace ombrisk
