// The guarded tail of a sequence: from a point on, each step that fails is skipped without a
// report and the next step runs (the start-up sequence, the refresh). This is the one place
// where failures are dropped on purpose; everywhere else they travel to the caller.
#pragma once

#include <utility>

namespace ombrisk {

// Runs one step of a guarded tail; a failure of the step ends the step and nothing more.
template <typename Step>
void Guarded(Step&& step) noexcept {
  try {
    std::forward<Step>(step)();
  } catch (...) {  // skipped on purpose: the sequence goes on with its next step
  }
}

}  // namespace ombrisk
