// Every setting the program keeps, in one place: its section, key and default. All live
// under the application name "Vellicor".
//
//   section    key          holds                                         default
//   Config     interf1      chosen position in the chooser (0-based, -1)  "0"
//   Config     interf1.name the chosen interface's name, kept beside the  ""
//                           position: positions move when interfaces come and go
//   Config     text1.text   the incoming price box, exactly as typed      "0.0"
//   Config     text2.text   the outgoing price box, exactly as typed      "0.0"
//   Config     text1.separator, text2.separator                              ""
//                           the decimal separator of the settings the box's
//                           text was typed under ("," or "."), so that the
//                           text means one number under any locale; missing
//                           (an earlier version's): the user's separator now
//   Config     AutoStart    "1" start at logon, "0" not                   "1"
//   FirstRun   data         date of the first start, short date format    "0"
//
// The plan's (ledger/plan.h reads them), numbers written with the point:
//
//   section    key          holds                                         default
//   Plan       StartDay     the day of the month a period begins, 1..31   "1"
//   Plan       Fee          the monthly fee in roubles, charged once a    "0"
//                           period
//   Plan       IncludedMB   megabytes of 1048576 octets the fee includes, "0" (none)
//                           received and sent together; traffic beyond
//                           them costs its price
//   Plan       Budget       what the user means to spend in a period, in  "0" (none)
//                           roubles
//   Plan       Warned       the budget and traffic warnings given in the  ""
//                           latest periods, by interface (plan_warnings.h)
#pragma once

#include <string_view>

namespace ombrisk::settings {

inline constexpr std::string_view kApp = "Vellicor";

struct Setting {
  std::string_view section;
  std::string_view key;
  std::string_view default_text;
};

inline constexpr Setting kInterf1{"Config", "interf1", "0"};
inline constexpr Setting kInterfaceName{"Config", "interf1.name", ""};
inline constexpr Setting kText1{"Config", "text1.text", "0.0"};
inline constexpr Setting kText2{"Config", "text2.text", "0.0"};
inline constexpr Setting kText1Separator{"Config", "text1.separator", ""};
inline constexpr Setting kText2Separator{"Config", "text2.separator", ""};
inline constexpr Setting kAutoStart{"Config", "AutoStart", "1"};
inline constexpr Setting kFirstRun{"FirstRun", "data", "0"};

inline constexpr Setting kPlanStartDay{"Plan", "StartDay", "1"};
inline constexpr Setting kPlanFee{"Plan", "Fee", "0"};
inline constexpr Setting kPlanIncludedMb{"Plan", "IncludedMB", "0"};
inline constexpr Setting kPlanBudget{"Plan", "Budget", "0"};
inline constexpr Setting kPlanWarned{"Plan", "Warned", ""};

}  // namespace ombrisk::settings
