// The ledger's text form: the file a user can open in a spreadsheet. CSV as RFC 4180 writes
// it, UTF-8 with a byte-order mark (a spreadsheet on Windows reads UTF-8 only with it), lines
// ending CR LF (the last one too), the point as decimal separator whatever the user's settings,
// one header line:
//
//   date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,last_sent_octets,last_seen,uncounted_readings,last_interface_index,shown_name
//
// Day rows, sorted by date and then interface, fill the first five columns, the tenth and the
// twelfth, and leave the others empty:
//
//   2026-12-14,eth0,1048576,524288,1.5,,,,,,,
//   2026-12-14,"Беспроводная сеть, 2",300,0,0.000286102294921875,,,,,2,,
//   2026-12-14,\DEVICE\TCPIP_{5A3B...},1024,0,0.5,,,,,,,Intel(R) Ethernet Connection I219-V
//
//   date            the local calendar date, YYYY-MM-DD
//   interface       the interface's name (Windows: its device path), which readings, the plan
//                   and the chosen interface are matched with; quoted when it holds a comma, a
//                   quote (doubled), a line break or a blank (a space or a tab) at either end;
//                   any bytes
//                   otherwise, NUL included.
//                   A name a spreadsheet would run as a formula (it begins with = + - @, a tab
//                   or a carriage return) is written quoted after an apostrophe, which a
//                   spreadsheet takes as "this is text"; so is a name that begins with an
//                   apostrophe, so that reading always takes exactly one away
//   received_octets octets received that day, a whole decimal number
//   sent_octets     octets sent that day
//   cost_roubles    what they cost at the prices of the moments they were counted, a decimal
//                   number written in full (never in exponent form), as few digits as read
//                   back to the same double
//   uncounted_readings
//                   how many readings that day no rule could count (a fall no restart
//                   explains, a rise past what the link could carry), each taken as a new base
//                   with nothing counted; empty for none. A row may hold only this
//   shown_name      the name people know the interface by where it is not the name itself
//                   (Windows: the description its own lists show), written and read like a
//                   name; empty for none, and then the name is shown. Every row of an
//                   interface carries the newest; of rows that differ (ledgers pasted
//                   together) the last in the text counts
//
// Then one row per interface keeps what counting needs after a restart: "last" in the date
// column, the interface, three empty columns, then the boot's text (quoted and marked like a
// name), the counters last seen under it, the local date and time they were last read
// moving (YYYY-MM-DDTHH:MM:SS), an empty column, the system's index of the interface
// (Linux: its ifindex; Windows: its row's index), empty where unknown, and the shown name. The
// traffic columns of these rows stay empty, so a sum over a column of the sheet is the traffic
// and the cost of the day rows alone:
//
//   last,eth0,,,,6f1c2a0e-3b7d-4c55-9a1e-0d2b8c7e4f10,123456789012,9876543210,2026-12-14T18:05:09,,2,
//
// Last comes the end row, "end" and eleven empty columns: a text without it was cut short,
// even where its last line looks whole.
//
// Reading under this header is strict: every row has exactly the header's columns and every
// field its form, the last line ends with its line end, and the end row closes the rows. A row
// that is not sound (a bad date, number, index or time, a negative or infinite cost, another
// number of columns, an unclosed quote, a field past 1024 bytes, no line end after it, a row
// after the end row) is skipped; a missing header or end row is damage too. A quote left open
// to the end of the text was cut inside its field: the lines after it are that field's, not
// rows (under the older headers it is taken for a stray quote that costs its line only).
// Everything sound around it is kept, the text is reported damaged and each fault is listed
// with its line, so that a cut row (a counter that lost its last digits, a cost that lost its
// last decimals) is never taken for a whole one.
//
// The versions before are read as they were. Under the header without `shown_name` (eleven
// columns) as strictly as under this one, every interface shown by its name. Under the header
// whose tenth column is `uncounted_falls`, and under the eight-column one before it (no time,
// no falls, names without the apostrophe: there a leading apostrophe is part of the name),
// rows of 5, 8 and 10 or more columns are taken, no end row is looked for, and the
// interface's index is unknown (0). Under any header a last line without its line end is skipped.
// Columns after the last of a header are a newer version's and are ignored, in the header and in
// the rows. Blank lines and a header met again further on (two ledgers pasted together) are sound.
// Two rows of the same date and interface are added together; of two "last" rows of an interface
// the later one counts.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/ledger.h"

namespace ombrisk {

inline constexpr std::string_view kLedgerHeader =
    "date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,"
    "last_sent_octets,last_seen,uncounted_readings,last_interface_index,shown_name";
// The header of a ledger that holds what a tariff or a plan's networks add: the rows of the
// tariff's bands, what it bills, the operator's corrections, the open rounding pieces, the
// networks rows were recorded on. A ledger without them is written under the header before,
// exactly as before tariffs existed.
inline constexpr std::string_view kTariffLedgerHeader =
    "date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,"
    "last_sent_octets,last_seen,uncounted_readings,last_interface_index,shown_name,band,"
    "billed_received_octets,billed_sent_octets,outside_package,kind,corrected_octets,"
    "corrected_roubles,piece_start,piece_received_octets,piece_sent_octets,piece_first,network,"
    "network_name";
inline constexpr std::string_view kLastCountersMarker = "last";
inline constexpr std::string_view kLedgerEndMarker = "end";
// A field longer than this is damage: an interface name is far shorter, and a stray quote
// must not swallow the rest of the file.
inline constexpr std::size_t kLedgerMaxFieldBytes = 1024;

// A text field as the ledger writes it (and the report after it): quoted when it holds a comma,
// a quote (doubled), a line break, or a blank (a space or a tab) at either end; a text a
// spreadsheet would run as a formula (= + - @, a tab or a carriage return first), or one that
// begins with an apostrophe, gets an apostrophe and quotes.
std::string CsvField(std::string_view text);

// What was wrong at one line of the text: a row skipped, or the header or the end row missing.
struct LedgerDamage {
  std::size_t line = 0;  // counted from 1, the header's line included
  std::string reason;    // a few words: "skipped: cut short, no line end"

  friend bool operator==(const LedgerDamage&, const LedgerDamage&) = default;
};

struct LedgerParse {
  LedgerContent content;  // every sound row
  bool damaged = false;   // some of the text was not: keep the file aside before replacing it
  std::vector<LedgerDamage> damage;  // what was not, in the order of the text
};

std::string LedgerText(const LedgerContent& content);
LedgerParse ParseLedgerText(std::string_view text);

// Which day rows a reader keeps: one that needs a few periods of a large file keeps only
// those, and memory follows the rows kept, not the file.
using DayRowFilter = std::function<bool(const LocalDate& date, const std::string& interface_name)>;
// ParseLedgerText keeping only the sound day rows `keep` takes; every interface of a sound day
// row still has its entry (empty when none of its rows was kept), and the last counters, the
// damage and its list are the whole parse's.
LedgerParse ParseLedgerText(std::string_view text, const DayRowFilter& keep);

// The text in pieces, for a writer that keeps the day rows' text from one save to the next:
// LedgerText is the head, every day row by date and then interface, and the tail.
// `tariff`: under the tariff's header (NeedsTariffColumns), every row with its columns.
void AppendLedgerHead(std::string& out, bool tariff = false);
// `shown_name`: the interface's own one, empty for none (LedgerContent::shown).
// `band`: the tariff's band the row holds (kNoBand: a plain day row).
// `network`, `network_name`: the network the row was recorded on and its name (empty: none).
void AppendDayRow(std::string& out, const LocalDate& date, std::string_view interface_name,
                  std::string_view shown_name, const DayTraffic& traffic, bool tariff = false,
                  int band = kNoBand, std::string_view network = {},
                  std::string_view network_name = {});
// The last counters' rows, each with its interface's shown name from `shown`, and the end row.
// Under the tariff's header the corrections come first, by interface in the order typed.
void AppendLedgerTail(std::string& out, const std::map<std::string, LastCounters>& last_counters,
                      const std::map<std::string, std::string>& shown,
                      const std::map<std::string, std::vector<Correction>>& corrections = {},
                      bool tariff = false);

// Whether the content holds anything only the longer header can say: a band's or a network's
// row, billed octets or a package flag, a correction, an open rounding piece.
bool NeedsTariffColumns(const LedgerContent& content);

}  // namespace ombrisk
