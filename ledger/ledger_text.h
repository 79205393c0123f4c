// The ledger's text form: the file a user can open in a spreadsheet. CSV as RFC 4180 writes
// it, UTF-8 with a byte-order mark (a spreadsheet on Windows reads UTF-8 only with it), lines
// ending CR LF, the point as decimal separator whatever the user's settings, one header line:
//
//   date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,last_sent_octets,last_seen,uncounted_falls
//
// Day rows, sorted by date and then interface, fill the first five columns and the last one,
// and leave the four between empty:
//
//   2026-12-14,eth0,1048576,524288,1.5,,,,,
//   2026-12-14,"Беспроводная сеть, 2",300,0,0.000286102294921875,,,,,2
//
//   date            the local calendar date, YYYY-MM-DD
//   interface       the interface's name, quoted when it holds a comma, a quote (doubled), a
//                   line break or a blank at either end; any bytes otherwise, NUL included.
//                   A name a spreadsheet would run as a formula (it begins with = + - @, a tab
//                   or a carriage return) is written quoted after an apostrophe, which a
//                   spreadsheet takes as "this is text"; so is a name that begins with an
//                   apostrophe, so that reading always takes exactly one away
//   received_octets octets received that day, a whole decimal number
//   sent_octets     octets sent that day
//   cost_roubles    what they cost at the prices of the moments they were counted, a decimal
//                   number written in full (never in exponent form), as few digits as read
//                   back to the same double
//   uncounted_falls how often that day a counter fell where no restart could explain it, so
//                   that reading was taken as a new base and nothing was counted; empty for
//                   none. A row may hold only this, with no traffic
//
// Then one row per interface keeps what counting needs after a restart: "last" in the date
// column, the interface, three empty columns, then the boot's text (quoted and marked like a
// name), the counters last seen under it, the local date and time they were last read
// moving (YYYY-MM-DDTHH:MM:SS) and an empty column. The traffic columns of these rows stay empty,
// so a sum over a column of the sheet is the traffic and the cost of the day rows alone:
//
//   last,eth0,,,,6f1c2a0e-3b7d-4c55-9a1e-0d2b8c7e4f10,123456789012,9876543210,2026-12-14T18:05:09,
//
// Reading is tolerant: a row that is not sound (a bad date, number or time, a negative or
// infinite cost, a number of columns no version writes, an unclosed quote, a field past 1024
// bytes, a missing header) is skipped and the text is reported damaged; everything sound around it is
// kept. The version before wrote eight columns, without a time or falls, and names without the
// apostrophe: its header and rows are read too (day rows also with 5 columns, the last three
// left out), and under its header a leading apostrophe is part of the name. Columns after the
// tenth are a newer version's and are ignored, in the header and in the rows. Blank lines and
// the header met again further on (two ledgers pasted together) are sound. Two rows of the same
// date and interface are added together; of two "last" rows of an interface the later one
// counts.
#pragma once

#include <string>
#include <string_view>

#include "ledger/ledger.h"

namespace ombrisk {

inline constexpr std::string_view kLedgerHeader =
    "date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,"
    "last_sent_octets,last_seen,uncounted_falls";
inline constexpr std::string_view kLastCountersMarker = "last";
// A field longer than this is damage: an interface name is far shorter, and a stray quote
// must not swallow the rest of the file.
inline constexpr std::size_t kLedgerMaxFieldBytes = 1024;

struct LedgerParse {
  LedgerContent content;  // every sound row
  bool damaged = false;   // some of the text was not: keep the file aside before replacing it
};

std::string LedgerText(const LedgerContent& content);
LedgerParse ParseLedgerText(std::string_view text);

}  // namespace ombrisk
