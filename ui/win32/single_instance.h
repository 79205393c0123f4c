// One copy of the program per user session. The first copy owns a named mutex in the session's
// own namespace (Local\), which goes with its process however it ends; a second start finds the
// mutex taken, asks the first copy's window to come up, as a click on its icon brings it, and
// ends. Another user or another session has a namespace, and a copy, of its own.
#pragma once

#include <windows.h>

#include "base/scoped_win32.h"

namespace ombrisk::win32 {

// The window message a second start sends to the first copy's window (registered, so the same
// number in every process of the session); 0 if Windows refused to register it.
UINT AnotherStartMessage();

class SingleInstance {
 public:
  // Takes the session's mutex, or finds it taken by a running copy.
  SingleInstance();
  ~SingleInstance() = default;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Whether another copy was running when this one started.
  bool AnotherCopyRuns() const { return another_copy_runs_; }
  // Asks the running copy's window, found by its class, to show itself; waits a few seconds
  // for a copy that is still starting to make its window. This start ends either way.
  static void HandOver(const wchar_t* window_class);

 private:
  ScopedHandle mutex_;
  bool another_copy_runs_ = false;
};

}  // namespace ombrisk::win32
