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
//   Plan       Networks     the ids of the networks the plan covers,      "" (the chosen
//                           %XX-encoded, split by "|"                      interface)
//   Networks   Seen         the networks seen while a plan was set: id,   ""
//                           name, metered and the last day, each entry
//                           "id;name;yes|no|;YYYY-MM-DD" %XX-encoded, "|"
//                           between entries (window/networks_seen.h)
//
// The tariff's (ledger/tariff.h reads them; docs/tariff.md explains each with an example),
// numbers with the point, times "HH:MM" local time; a value that cannot be read is its default:
//
//   section    key              holds                                     default
//   Tariff     Band1Start ..    where band 1..4 begins, counted in        "" (no band)
//              Band4Start
//   Tariff     BandNEnd         where it ends, not counted in; before the "" (no band)
//                               start: across midnight
//   Tariff     BandNIn,         roubles a megabyte received, sent in the  "" (no band)
//              BandNOut         band; 0: free
//   Tariff     BandNPackage     "1" its traffic uses the package, "0" not "1"
//   Tariff     RoundKB          the rounding unit in kilobytes            "0" (none)
//   Tariff     RoundPer         "session", "hour" or "day"                "session"
//   Tariff     RoundEach        "1" each direction on its own, "0" both   "0"
//                               together
//   Tariff     FirstRoundKB     the period's first unit in kilobytes      "0" (the unit)
//   Tariff     Count            "together", "received" or "larger"        "together"
//   Tariff     Megabyte         "1048576" or "1000000" octets             "1048576"
//   Tariff     AfterPackage     "permb", "blocks" or "throttle"           "permb"
//   Tariff     BlockMB, BlockPrice, BlockMax                              "0"
//                               a block's megabytes, its price, how many
//                               a period at most
//   Tariff     AfterBlocks      "permb" or "nothing"                      "permb"
//   Tariff     FeeRule          "period", "trafficday" or "day"           "period"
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
inline constexpr Setting kPlanNetworks{"Plan", "Networks", ""};
inline constexpr Setting kNetworksSeen{"Networks", "Seen", ""};

// The tariff, beside the plan: one group of keys a band, then the rules.
struct BandSetting {
  Setting start;
  Setting end;
  Setting price_in;
  Setting price_out;
  Setting uses_package;
};
inline constexpr BandSetting kTariffBands[] = {
    {{"Tariff", "Band1Start", ""},
     {"Tariff", "Band1End", ""},
     {"Tariff", "Band1In", ""},
     {"Tariff", "Band1Out", ""},
     {"Tariff", "Band1Package", "1"}},
    {{"Tariff", "Band2Start", ""},
     {"Tariff", "Band2End", ""},
     {"Tariff", "Band2In", ""},
     {"Tariff", "Band2Out", ""},
     {"Tariff", "Band2Package", "1"}},
    {{"Tariff", "Band3Start", ""},
     {"Tariff", "Band3End", ""},
     {"Tariff", "Band3In", ""},
     {"Tariff", "Band3Out", ""},
     {"Tariff", "Band3Package", "1"}},
    {{"Tariff", "Band4Start", ""},
     {"Tariff", "Band4End", ""},
     {"Tariff", "Band4In", ""},
     {"Tariff", "Band4Out", ""},
     {"Tariff", "Band4Package", "1"}},
};
inline constexpr Setting kTariffRoundKb{"Tariff", "RoundKB", "0"};
inline constexpr Setting kTariffRoundPer{"Tariff", "RoundPer", "session"};
inline constexpr Setting kTariffRoundEach{"Tariff", "RoundEach", "0"};
inline constexpr Setting kTariffFirstRoundKb{"Tariff", "FirstRoundKB", "0"};
inline constexpr Setting kTariffCount{"Tariff", "Count", "together"};
inline constexpr Setting kTariffMegabyte{"Tariff", "Megabyte", "1048576"};
inline constexpr Setting kTariffAfterPackage{"Tariff", "AfterPackage", "permb"};
inline constexpr Setting kTariffBlockMb{"Tariff", "BlockMB", "0"};
inline constexpr Setting kTariffBlockPrice{"Tariff", "BlockPrice", "0"};
inline constexpr Setting kTariffBlockMax{"Tariff", "BlockMax", "0"};
inline constexpr Setting kTariffAfterBlocks{"Tariff", "AfterBlocks", "permb"};
inline constexpr Setting kTariffFeeRule{"Tariff", "FeeRule", "period"};

}  // namespace ombrisk::settings
