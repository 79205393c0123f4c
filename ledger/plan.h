// The user's billing plan and its periods. A period begins on the plan's start day of a month
// and ends the day before the next one begins; in a month too short for the start day the
// period begins on the month's last day (start day 31: Jan 31, Feb 28 or 29, Mar 31, Apr 30).
//
// The plan lives in the settings store, section "Plan" of "Vellicor", numbers written with the
// point; its keys and defaults are declared with every other setting (persist/settings.h).
//
// A start day out of range or unreadable reads as 1; a fee, an amount or a budget that is not
// a number from 0 to its limit (kMaxPlanRoubles, kMaxIncludedMb) reads as 0. The plan is set when
// the fee, the included megabytes or the budget is not zero; a plan of zeros is no plan, and the
// program shows and warns nothing of it, exactly as before plans existed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/local_date.h"
#include "ledger/tariff.h"
#include "persist/settings.h"
#include "persist/settings_store.h"
#include "text/locale.h"

namespace ombrisk {

// What the plan takes at most: far beyond any tariff, and small enough that every figure
// worked out from it stays a plain number.
inline constexpr double kMaxPlanRoubles = 10'000'000.0;    // the fee and the budget
inline constexpr double kMaxIncludedMb = 1'000'000'000.0;  // the included megabytes

struct Plan {
  int start_day = 1;         // 1..31
  double fee = 0.0;          // roubles a period
  double included_mb = 0.0;  // megabytes of 1048576 octets; 0: none included
  double budget = 0.0;       // roubles a period; 0: no budget
  // How the operator bills within and beyond the package; the default is a flat price a
  // megabyte. Read and written with the plan, kept in a section of its own.
  Tariff tariff = {};
  // The ids of the networks the plan is sold for (stats/network_source.h): their traffic is the
  // plan's, on whichever interface it passes. None: the plan covers the interface chosen in the
  // window, whatever network it is on.
  std::vector<std::string> networks = {};

  bool IsSet() const { return fee != 0.0 || included_mb != 0.0 || budget != 0.0; }
  double IncludedOctets() const;  // the included megabytes in the tariff's megabytes

  friend bool operator==(const Plan&, const Plan&) = default;
};

Plan ReadPlan(const SettingsStore& store);
void WritePlan(SettingsStore& store, const Plan& plan);

// A setting's number as the plan stores it: the point as separator, as few digits as read
// back to the same double, never in exponent form ("1.5", "300").
std::string PlanNumberText(double value);
// The same with the user's decimal separator in place of the point, as the dialog shows it.
std::string LocalPlanNumberText(double value, const Locale& locale);
// Blanks around it are ignored and a comma is taken for the point; nullopt for anything that
// is not a finite number >= 0.
std::optional<double> ParsePlanNumber(std::string_view text);

struct Period {
  LocalDate first;
  LocalDate last;

  std::int64_t Days() const { return DaysBetween(first, last) + 1; }
  bool Contains(const LocalDate& day) const { return first <= day && day <= last; }

  friend bool operator==(const Period&, const Period&) = default;
};

// The day of (year, month) a period begins on: the start day, or the month's last day when
// the month is shorter. A start day outside 1..31 is taken as the nearest of them.
LocalDate PeriodStartIn(int year, int month, int start_day);
Period PeriodContaining(const LocalDate& day, int start_day);
Period PreviousPeriod(const Period& period, int start_day);

}  // namespace ombrisk
