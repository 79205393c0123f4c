// The running program's facts on Linux: the executable's absolute path, which is what starts
// it at logon.
#pragma once

#include <string>

#include "persist/app_facts.h"

namespace ombrisk {

class AppFactsLinux final : public AppFacts {
 public:
  // Reads the path once: a program replaced on disk while it runs keeps the path it started
  // from.
  AppFactsLinux();
  std::string ProgramPath() const override { return path_; }

 private:
  std::string path_;
};

}  // namespace ombrisk
