// One copy of the program per user session. The first copy owns a named mutex in the session's
// own namespace (Local\), which goes with its process however it ends; a second start finds the
// mutex taken, asks the first copy's window to come up, as a click on its icon brings it, and
// ends. Another user or another session has a namespace, and a copy, of its own. A running copy
// is known by its window, not by the mutex alone: any program of the session may make a mutex
// of that name first, and then no window answers and this start runs on its own. Any program of
// the session may likewise post the message to the window; all it does is show the window.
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

  // Whether the session's mutex was there when this start took it: a running copy's, or a
  // name someone else made.
  bool AnotherCopyRuns() const { return another_copy_runs_; }
  // Asks the running copy's window, found by its class, to show itself; waits a few seconds
  // for a copy that is still starting to make its window. True when a window took the
  // request and this start should end; false when none is there, and this start runs.
  static bool HandOver(const wchar_t* window_class);

 private:
  ScopedHandle mutex_;
  bool another_copy_runs_ = false;
};

}  // namespace ombrisk::win32
