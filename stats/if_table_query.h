// The interface table query, in the shape of GetIfTable: the caller passes a buffer (or none),
// the address of a byte count and a sort flag, and gets a result code (if_table.h). Called
// with no buffer and the count at 0 it leaves the needed size in the count; called with a
// buffer of that size it fills the table and returns 0. "Not supported" (50) means the
// platform has no table at all. Sources: GetIfTable on Windows, an rtnetlink dump on Linux,
// a builder of row values in the tests.
//
// The table's octet counters are 32 bits wide and wrap after 4 GiB. A source that also knows
// the full 64-bit counters hands them beside the table it just filled, by interface index.
//
// A source also says which of a row's texts people know the interface by: a Linux name
// ("eth0") is what its user reads everywhere, while Windows names an interface by a path of
// its own ("\DEVICE\TCPIP_{...}") and shows the description ("Realtek PCIe GbE Family
// Controller") in every list a user sees.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ombrisk {

// One interface's full octet counters, from the same read as the table's row of that index.
struct IfOctets64 {
  std::uint32_t index = 0;
  std::uint64_t in_octets = 0;
  std::uint64_t out_octets = 0;
};

// Which text of a row people know the interface by.
enum class InterfaceNaming { kByName, kByDescription };

class IfTableQuery {
 public:
  virtual ~IfTableQuery() = default;
  virtual std::uint32_t GetIfTable(std::uint8_t* buffer, std::uint32_t* size, bool sort) = 0;
  // Decodes description bytes from the code page the platform writes them in (the ANSI code
  // page on Windows, UTF-8 on Linux) into UTF-8. NUL bytes become NUL characters.
  virtual std::string DecodeDescription(std::string_view bytes) const = 0;
  // The full counters of the rows of the last table filled, as far as the source knows them;
  // an index missing here has none. Valid until the next GetIfTable call.
  virtual std::span<const IfOctets64> Octets64() const { return {}; }
  // What people know this source's interfaces by (stats/shown_name.h).
  virtual InterfaceNaming Naming() const { return InterfaceNaming::kByName; }

  // One refresh of the window reads the table twice (where the chosen interface stands, then its
  // record). Between these two calls a source may answer every read from one reading of the
  // system's table, each size query still followed by a fill of that size; nothing of it is
  // used after EndRefresh, so a table that changes between refreshes is seen at the next one.
  // Sources that read the system at every call ignore them.
  virtual void BeginRefresh() {}
  virtual void EndRefresh() {}
  // True for a source whose every read between BeginRefresh and EndRefresh gives what the first
  // gave (it answers them all from one reading): a reader may then keep the first snapshot of a
  // refresh for the second read instead of making it again.
  virtual bool OneReadingPerRefresh() const { return false; }
};

// BeginRefresh and EndRefresh around a scope, EndRefresh also when the scope is left by a
// failure.
class TableRefresh {
 public:
  explicit TableRefresh(IfTableQuery& table) : table_(table) { table_.BeginRefresh(); }
  ~TableRefresh() { table_.EndRefresh(); }
  TableRefresh(const TableRefresh&) = delete;
  TableRefresh& operator=(const TableRefresh&) = delete;

 private:
  IfTableQuery& table_;
};

}  // namespace ombrisk
