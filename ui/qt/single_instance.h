// One copy of the program per user and session. The first copy listens on a local socket in a
// folder only the user can write; a second start connects, says "show" and ends, and the first
// brings its window up as a click on its icon would. A socket left behind by a killed copy
// answers nobody: the next start removes it and becomes the first. The first copy holds a few
// connections at most, each for a short while without a whole line, and leaves the socket
// alone for a moment when it cannot take one (out of descriptors), so that nothing sent to it
// can keep the event loop, the tick and the ledger's save from running.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "base/scoped_linux.h"

class QSocketNotifier;
class QTimer;

namespace ombrisk {

class SingleInstance {
 public:
  // The socket's path for this user and display: in $XDG_RUNTIME_DIR, else in a folder of the
  // user's own under the temporary folder; empty when no such folder can be trusted (then
  // every start runs on its own).
  static QString SocketPath();

  // `socket_path` empty: no hand-over at all.
  explicit SingleInstance(QString socket_path);
  // Stops listening and removes the socket it listened on.
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Asks a running copy to show its window; true when one took the request, and this start
  // should end. Otherwise this copy becomes the first and listens from now on.
  bool HandOver();
  // What the first copy does for every later start, on the event loop's thread; a start that
  // comes before it is set is answered and does nothing more.
  void OnAnotherStart(std::function<void()> on_another_start) {
    on_another_start_ = std::move(on_another_start);
  }

 private:
  // A later start's connection while its request is read; closed when it goes.
  struct Connection;
  // A notifier goes with deleteLater: it may be the one whose signal is being handled.
  struct NotifierDeleter {
    void operator()(QSocketNotifier* notifier) const;
  };
  using Notifier = std::unique_ptr<QSocketNotifier, NotifierDeleter>;

  bool AskToShow() const;
  bool Listen();
  void Answer();
  void BackOff();
  void Read(Connection& connection);
  void Drop(const Connection& connection);
  // Closes the connections whose time for their line is up.
  void Sweep();

  QString socket_path_;
  // Plain descriptors and notifiers rather than Qt Network's local server: the hand-over
  // is two lines, and that library would be a megabyte of memory for the program's lifetime.
  Descriptor listener_;
  Notifier listening_;
  std::vector<std::unique_ptr<Connection>> connections_;  // the oldest first
  std::unique_ptr<QTimer> sweep_;                         // runs while connections are held
  std::function<void()> on_another_start_;
};

}  // namespace ombrisk
