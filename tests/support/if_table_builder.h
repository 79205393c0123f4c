// Interface tables for tests: IfRow holds one row's field values, BuildIfTable lays rows out as
// the table bytes the platform writes (count, then 860-byte rows, little-endian), and
// ScriptedIfTableQuery serves such bytes through the GetIfTable-shaped seam with scripted
// outcomes (not supported, a failing second call, a short fill, a row count that lies), and
// full 64-bit octet counters beside a fill when a test gives them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stats/if_table_query.h"

namespace ombrisk::testing {

// Field values of one MIB_IFROW-shaped row. Texts are raw: `name` is UTF-16 code units as they
// stand in wszName (at most 256), `descr` the bytes of bDescr (at most 256), `phys_addr` the
// bytes of bPhysAddr (at most 8); the lengths are written as given, so a test can make them lie.
struct IfRow {
  std::u16string name;
  std::uint32_t index = 0;
  std::uint32_t type = 0;
  std::uint32_t mtu = 0;
  std::uint32_t speed = 0;
  std::uint32_t phys_addr_len = 0;
  std::vector<std::uint8_t> phys_addr;
  std::uint32_t admin_status = 0;
  std::uint32_t oper_status = 0;
  std::uint32_t last_change = 0;
  std::uint32_t in_octets = 0;
  std::uint32_t in_ucast_pkts = 0;
  std::uint32_t in_nucast_pkts = 0;
  std::uint32_t in_discards = 0;
  std::uint32_t in_errors = 0;
  std::uint32_t in_unknown_protos = 0;
  std::uint32_t out_octets = 0;
  std::uint32_t out_ucast_pkts = 0;
  std::uint32_t out_nucast_pkts = 0;
  std::uint32_t out_discards = 0;
  std::uint32_t out_errors = 0;
  std::uint32_t out_qlen = 0;
  std::uint32_t descr_len = 0;
  std::string descr;
  // The full counters a source would give beside the table for this row; none when empty.
  // BuildIfTable does not write them: the 32-bit fields above are set on their own.
  std::optional<std::uint64_t> in_octets64;
  std::optional<std::uint64_t> out_octets64;
};

// The table bytes: the row count (`count` when given, else the number of rows), then the rows.
std::vector<std::uint8_t> BuildIfTable(const std::vector<IfRow>& rows,
                                       std::optional<std::uint32_t> count = std::nullopt);

// The full counters of the rows that have both, by their index, in row order.
std::vector<IfOctets64> Octets64Of(const std::vector<IfRow>& rows);

// Serves `table` in GetIfTable's two calls. The size call (no buffer) leaves `reported_size`
// (default: the table's size) in the count and returns `size_result`. The fill call returns
// `fill_result` when set; otherwise a buffer smaller than the table gets 122 and the needed
// size, and a large enough one gets the table, `filled_size` (default: the table's size) in the
// count, and 0. Descriptions decode as ISO 8859-1, one character per byte. `octets64` is
// handed out after a fill that returned 0, and after no other call.
class ScriptedIfTableQuery : public IfTableQuery {
 public:
  struct Call {
    bool with_buffer;
    std::uint32_t size_in;
    bool sort;
  };

  std::vector<std::uint8_t> table;
  std::uint32_t size_result = 122;
  std::optional<std::uint32_t> fill_result;
  std::optional<std::uint32_t> reported_size;
  std::optional<std::uint32_t> filled_size;
  std::vector<IfOctets64> octets64;
  std::vector<Call> calls;
  // What the interfaces are known by: the Linux source's way unless a test says otherwise.
  InterfaceNaming naming = InterfaceNaming::kByName;

  std::uint32_t GetIfTable(std::uint8_t* buffer, std::uint32_t* size, bool sort) override;
  std::string DecodeDescription(std::string_view bytes) const override;
  std::span<const IfOctets64> Octets64() const override;
  InterfaceNaming Naming() const override { return naming; }

 private:
  bool filled_ = false;
};

}  // namespace ombrisk::testing
