/*
 * Packs IfRow values into the byte image of an interface table and plays such an image back
 * through the two-call query. PutRow fills one row at the offsets from stats/if_table.h, and
 * BuildIfTable sets the rows one after another behind the count. ScriptedIfTableQuery copies its
 * table into the caller's buffer and keeps in filled_ whether the latest call succeeded, which
 * decides what Octets64 hands out.
 */
#include "tests/support/if_table_builder.h"

#include <algorithm>
#include <cstring>

#include "stats/if_table.h"

namespace ombrisk::testing {

namespace {

// Shifting fixes the byte order whatever the host's own: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::uint8_t* p, std::uint32_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
  p[2] = static_cast<std::uint8_t>(value >> 16);
  p[3] = static_cast<std::uint8_t>(value >> 24);
}

// Expects a zeroed row: a short name, address or description leaves the rest of its field
// untouched.
void PutRow(std::uint8_t* row, const IfRow& r) {
  namespace t = if_table;
  // The cap keeps an overlong name out of the next field; a name that fills the field has no
  // terminator.
  const std::size_t units = std::min(r.name.size(), t::kNameUnits);
  for (std::size_t i = 0; i < units; ++i) {
    row[t::kName + 2 * i] = static_cast<std::uint8_t>(r.name[i] & 0xFF);
    row[t::kName + 2 * i + 1] = static_cast<std::uint8_t>(r.name[i] >> 8);
  }
  PutU32(row + t::kIndex, r.index);
  PutU32(row + t::kType, r.type);
  PutU32(row + t::kMtu, r.mtu);
  PutU32(row + t::kSpeed, r.speed);
  PutU32(row + t::kPhysAddrLen, r.phys_addr_len);
  std::copy_n(r.phys_addr.begin(), std::min(r.phys_addr.size(), t::kPhysAddrBytes),
              row + t::kPhysAddr);
  PutU32(row + t::kAdminStatus, r.admin_status);
  PutU32(row + t::kOperStatus, r.oper_status);
  PutU32(row + t::kLastChange, r.last_change);
  PutU32(row + t::kInOctets, r.in_octets);
  PutU32(row + t::kInUcastPkts, r.in_ucast_pkts);
  PutU32(row + t::kInNUcastPkts, r.in_nucast_pkts);
  PutU32(row + t::kInDiscards, r.in_discards);
  PutU32(row + t::kInErrors, r.in_errors);
  PutU32(row + t::kInUnknownProtos, r.in_unknown_protos);
  PutU32(row + t::kOutOctets, r.out_octets);
  PutU32(row + t::kOutUcastPkts, r.out_ucast_pkts);
  PutU32(row + t::kOutNUcastPkts, r.out_nucast_pkts);
  PutU32(row + t::kOutDiscards, r.out_discards);
  PutU32(row + t::kOutErrors, r.out_errors);
  PutU32(row + t::kOutQLen, r.out_qlen);
  PutU32(row + t::kDescrLen, r.descr_len);
  std::memcpy(row + t::kDescr, r.descr.data(), std::min(r.descr.size(), t::kDescrBytes));
}

}  // namespace

std::vector<std::uint8_t> BuildIfTable(const std::vector<IfRow>& rows,
                                       std::optional<std::uint32_t> count) {
  // The size follows the rows, not `count`: a count of 5 over 2 rows still gives bytes for 2.
  std::vector<std::uint8_t> bytes(if_table::kCountSize + rows.size() * if_table::kRowSize);
  PutU32(bytes.data(), count.value_or(static_cast<std::uint32_t>(rows.size())));
  for (std::size_t k = 0; k < rows.size(); ++k) {
    PutRow(bytes.data() + if_table::kCountSize + k * if_table::kRowSize, rows[k]);
  }
  return bytes;
}

std::vector<IfOctets64> Octets64Of(const std::vector<IfRow>& rows) {
  std::vector<IfOctets64> figures;
  for (const IfRow& r : rows) {
    // Skipped rows leave no gap, so positions here may differ from those in `rows`; match by
    // index.
    if (r.in_octets64 && r.out_octets64)
      figures.push_back({r.index, *r.in_octets64, *r.out_octets64});
  }
  return figures;
}

std::span<const IfOctets64> ScriptedIfTableQuery::Octets64() const {
  if (!filled_) return {};
  return octets64;
}

std::uint32_t ScriptedIfTableQuery::GetIfTable(std::uint8_t* buffer, std::uint32_t* size,
                                               bool sort) {
  calls.push_back({buffer != nullptr, *size, sort});
  // Cleared before any return, so a size call or a failed fill withdraws the earlier counters.
  filled_ = false;
  const auto needed = static_cast<std::uint32_t>(table.size());
  if (buffer == nullptr) {
    *size = reported_size.value_or(needed);
    return size_result;
  }
  // Even a scripted 0 returns here, with buffer and size untouched and filled_ still false.
  if (fill_result) return *fill_result;
  if (*size < needed) {
    *size = needed;
    return if_table::kErrorInsufficientBuffer;
  }
  std::copy(table.begin(), table.end(), buffer);
  *size = filled_size.value_or(needed);
  filled_ = true;
  return if_table::kNoError;
}

std::string ScriptedIfTableQuery::DecodeDescription(std::string_view bytes) const {
  std::string text;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      text += c;
    } else {
      // Two UTF-8 bytes hold the code point: 0xE9 becomes C3 A9.
      text += static_cast<char>(0xC0 | (b >> 6));
      text += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return text;
}

}  // namespace ombrisk::testing
