// The name an interface is shown by: in the plan's dialog, the report and the notices. The
// ledger and the chooser's stored choice keep the interface's name, which stays the same while
// a description may change with a driver; what the user reads is the text the system's own
// lists show for it.
#pragma once

#include <string>

#include "stats/c_interface.h"
#include "stats/if_table_query.h"

namespace ombrisk {

// By name: the name. By description: the description up to its first NUL character (a
// description whose length counts its terminating NUL ends with one, and nothing after a NUL
// is shown by any list); the name when that leaves nothing to show.
std::string ShownName(const CInterface& record, InterfaceNaming naming);

}  // namespace ombrisk
