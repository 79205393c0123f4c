// What the user reads about the ledger's file when it is in trouble and when the trouble has
// passed: one text for the tray's notification and the plan's dialog alike, in the program's
// own language.
#pragma once

#include <string>

#include "ledger/ledger_store.h"

namespace ombrisk {

// The text for the status's trouble, naming the file at `path` and the system's reason when
// there is one; "" when there is no trouble.
std::string LedgerTroubleText(const LedgerStatus& status, const std::string& path);
// The text for a trouble that has passed.
std::string LedgerRecoveredText(const std::string& path);
// The text for a damaged file that was copied aside before it was written over: the rows that
// could not be read are not in the ledger any more, and the copy keeps them.
std::string LedgerKeptAsideText(const std::string& path);

}  // namespace ombrisk
