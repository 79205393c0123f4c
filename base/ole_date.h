// The date type every layer speaks: the first-run date, a record's last change, the clock.
#pragma once

namespace ombrisk {

// Date-and-time in the OLE Automation form: days since 1899-12-30, the fraction the time of day.
using OleDate = double;

}  // namespace ombrisk
