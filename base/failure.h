// Typed failures of the program's own operations. The code decides the fallback that a
// guarded sequence takes (the chooser falls back to the first entry on 380, for one), so it
// travels with the exception instead of being matched from a message.
#pragma once

#include <stdexcept>
#include <string>

namespace ombrisk {

enum class ErrorCode : int {
  kOverflow = 6,
  kSubscriptOutOfRange = 9,
  kTypeMismatch = 13,
  kInvalidPropertyValue = 380,
};

class Failure : public std::runtime_error {
 public:
  Failure(ErrorCode code, const std::string& what) : std::runtime_error(what), code_(code) {}
  ErrorCode code() const noexcept { return code_; }

 private:
  ErrorCode code_;
};

}  // namespace ombrisk
