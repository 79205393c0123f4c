// The logon start switches. Both take the title and the path anew at each call; nothing about
// the entry is held between calls.
#pragma once

#include "persist/app_facts.h"
#include "persist/logon_start.h"

namespace ombrisk {

void EnableAutoStart(const AppFacts& facts, LogonStart& logon_start);
void DisableAutoStart(const AppFacts& facts, LogonStart& logon_start);

}  // namespace ombrisk
