// Fuzzes the interface table reader over arbitrary query results: any result codes, any byte
// counts in either call, any table bytes (row count included). The reader must never read past
// the buffer it sized itself (it is on the heap, so ASan sees a read past its end), must never
// let a failure out, and every record it makes must hold exactly its row's fields, read here
// independently from the same bytes. Beside the fill the query gives full 64-bit octet counters
// for every whole row of the table, by its index; each record must carry the first one given for
// its index, or none.
//
// Input: byte 0 the first call's result (its top bit: a count from bytes 1..4 rather than the
// table's size), bytes 1..4 that count, byte 5 the second call's result, byte 6 how the second
// call rewrites the count (its top bit: the count from bytes 1..4 taken whole, not below
// 64 KiB); the rest is the table.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/message_box.h"
#include "fuzz/fuzz_check.h"
#include "stats/c_ip_helper.h"
#include "stats/if_table.h"
#include "stats/if_table_query.h"

namespace {

namespace t = ombrisk::if_table;

// The largest table size the reader believes: 64 MiB.
constexpr std::uint32_t kLargestTable = 64u * 1024u * 1024u;

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint32_t ResultCode(std::uint8_t pick, std::uint32_t other) {
  switch (pick % 5) {
    case 0:
    case 1:
      return t::kNoError;
    case 2:
      return t::kErrorNotSupported;
    case 3:
      return t::kErrorInsufficientBuffer;
    default:
      return other;
  }
}

class ScriptedQuery : public ombrisk::IfTableQuery {
 public:
  std::uint32_t first_result = 0;
  std::uint32_t first_size = 0;
  std::uint32_t second_result = 0;
  std::uint8_t second_size_mode = 0;
  std::vector<std::uint8_t> table;
  std::vector<ombrisk::IfOctets64> octets64;

  int calls = 0;
  std::uint32_t given_size = 0;  // the count the reader passed with its buffer
  std::uint32_t size_after = 0;  // the count the fill call left
  bool filled = false;

  std::uint32_t GetIfTable(std::uint8_t* buffer, std::uint32_t* size, bool sort) override {
    FUZZ_CHECK(!sort, "the reader asked for a sorted table");
    ++calls;
    if (calls == 1) {
      FUZZ_CHECK(buffer == nullptr && *size == 0, "the first call passed a buffer or a count");
      *size = first_size;
      return first_result;
    }
    FUZZ_CHECK(calls == 2, "more than two table queries in one read");
    given_size = *size;
    // Writes what the reader said its buffer holds, and no more: if that was a lie, ASan
    // reports the write here.
    const std::size_t copied = std::min<std::size_t>(given_size, table.size());
    if (copied != 0) std::memcpy(buffer, table.data(), copied);
    if (given_size > copied) std::memset(buffer + copied, 0, given_size - copied);
    filled = true;
    switch (second_size_mode % 4) {
      case 0:
        break;  // the count stays
      case 1:
        *size = static_cast<std::uint32_t>(table.size());
        break;
      case 2:
        *size = 0;
        break;
      default:
        *size = 0xFFFFFFFFu;
        break;
    }
    size_after = *size;
    return second_result;
  }

  std::span<const ombrisk::IfOctets64> Octets64() const override {
    if (!filled) return {};
    return octets64;
  }

  // Latin-1: the count of characters equals the count of bytes, whichever way the reader cuts
  // the description.
  std::string DecodeDescription(std::string_view bytes) const override {
    return Latin1ToUtf8(bytes);
  }
};

class CountingMessageBox : public ombrisk::MessageBox {
 public:
  int shown = 0;
  void Show(const std::string& text, const std::string& caption) override {
    ++shown;
    FUZZ_CHECK(text == "IP Helper is not supported by this system." && caption == "Ombrisk",
               "unexpected message box \"%s\" / \"%s\"", text.c_str(), caption.c_str());
  }
};

std::string ExpectedAddress(const std::uint8_t* row) {
  const std::uint32_t length = Le32(row + t::kPhysAddrLen);
  std::string text;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (std::uint32_t i = 0; i < length; ++i) {
    const std::uint8_t byte = row[t::kPhysAddr + i];
    if (byte == 0) {
      text += "00";
    } else {
      if (byte >= 16) text.push_back(kHex[byte >> 4]);
      text.push_back(kHex[byte & 15]);
    }
    text.push_back('-');
  }
  if (!text.empty()) text.pop_back();
  return text;
}

std::string ExpectedName(const std::uint8_t* row) {
  std::u16string units;
  for (std::size_t i = 0; i < t::kNameUnits; ++i) {
    const auto unit = static_cast<char16_t>(row[t::kName + 2 * i] | row[t::kName + 2 * i + 1] << 8);
    if (unit == 0) break;
    units.push_back(unit);
  }
  // Only plain ASCII names are compared; others must merely come back.
  for (char16_t unit : units) {
    if (unit >= 0x80) return "\x01";
  }
  return std::string(units.begin(), units.end());
}

void CheckRecord(const ombrisk::CInterface& record, const std::uint8_t* row, int position) {
  struct Field {
    const char* name;
    std::uint32_t got;
    std::size_t offset;
  };
  const Field fields[] = {
      {"InterfaceIndex", record.InterfaceIndex(), t::kIndex},
      {"InterfaceType", record.InterfaceType(), t::kType},
      {"MaximumTransmissionUnit", record.MaximumTransmissionUnit(), t::kMtu},
      {"Speed", record.Speed(), t::kSpeed},
      {"AdminStatus", record.AdminStatus(), t::kAdminStatus},
      {"OperationalStatus", record.OperationalStatus(), t::kOperStatus},
      {"OctetsReceived", record.OctetsReceived(), t::kInOctets},
      {"UnicastPacketsReceived", record.UnicastPacketsReceived(), t::kInUcastPkts},
      {"NonunicastPacketsReceived", record.NonunicastPacketsReceived(), t::kInNUcastPkts},
      {"DiscardedIncomingPackets", record.DiscardedIncomingPackets(), t::kInDiscards},
      {"IncomingErrors", record.IncomingErrors(), t::kInErrors},
      {"UnknownProtocolPackets", record.UnknownProtocolPackets(), t::kInUnknownProtos},
      {"OctetsSent", record.OctetsSent(), t::kOutOctets},
      {"UnicastPacketsSent", record.UnicastPacketsSent(), t::kOutUcastPkts},
      {"NonunicastPacketsSent", record.NonunicastPacketsSent(), t::kOutNUcastPkts},
      {"DiscardedOutgoingPackets", record.DiscardedOutgoingPackets(), t::kOutDiscards},
      {"OutgoingErrors", record.OutgoingErrors(), t::kOutErrors},
      {"OutputQueueLength", record.OutputQueueLength(), t::kOutQLen},
  };
  for (const Field& field : fields) {
    FUZZ_CHECK(field.got == Le32(row + field.offset), "row %d: %s is %u, the row holds %u",
               position, field.name, field.got, Le32(row + field.offset));
  }
  FUZZ_CHECK(record.LastChange() == 0.0, "row %d: LastChange was set", position);

  const std::uint32_t descr_length = Le32(row + t::kDescrLen);
  const std::string expected_description =
      Latin1ToUtf8(std::string_view(reinterpret_cast<const char*>(row + t::kDescr),
                                    std::min<std::size_t>(descr_length, t::kDescrBytes)));
  FUZZ_CHECK(record.InterfaceDescription() == expected_description,
             "row %d: description of %zu bytes, expected %zu", position,
             record.InterfaceDescription().size(), expected_description.size());

  if (Le32(row + t::kPhysAddrLen) <= t::kPhysAddrBytes) {
    FUZZ_CHECK(record.AdapterAddress() == ExpectedAddress(row),
               "row %d: address \"%s\", expected \"%s\"", position, record.AdapterAddress().c_str(),
               ExpectedAddress(row).c_str());
  }
  const std::string name = ExpectedName(row);
  if (name != "\x01") {
    FUZZ_CHECK(record.InterfaceName() == name, "row %d: name \"%s\", expected \"%s\"", position,
               record.InterfaceName().c_str(), name.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 7) return 0;
  ScriptedQuery query;
  query.table.assign(data + 7, data + size);
  query.first_result = ResultCode(data[0], Le32(data + 1));
  // Mostly the table's own size, sometimes any size below 64 KiB, sometimes any size at all:
  // over 64 MiB the reader must give up before it allocates.
  const std::uint32_t raw_size = Le32(data + 1);
  if ((data[0] & 0x80) == 0) {
    query.first_size = static_cast<std::uint32_t>(query.table.size());
  } else {
    query.first_size = (data[6] & 0x80) != 0 ? raw_size : raw_size % (64 * 1024);
  }
  query.second_result = ResultCode(data[5], raw_size ^ 0x5A5A5A5Au);
  query.second_size_mode = data[6];

  // Full counters whose high halves tell the rows apart and whose low halves are the table's.
  for (std::size_t k = 0; t::kCountSize + (k + 1) * t::kRowSize <= query.table.size(); ++k) {
    const std::uint8_t* row = query.table.data() + t::kCountSize + k * t::kRowSize;
    const std::uint64_t high = std::uint64_t{k + 1} << 32;
    query.octets64.push_back(
        {Le32(row + t::kIndex), high | Le32(row + t::kInOctets), high | Le32(row + t::kOutOctets)});
  }

  CountingMessageBox message_box;
  ombrisk::CIpHelper reader(query, message_box);
  const ombrisk::CInterfacesPtr records = reader.Interfaces();
  FUZZ_CHECK(records != nullptr, "the read returned no collection");

  if (query.first_result == t::kErrorNotSupported) {
    FUZZ_CHECK(message_box.shown == 1 && records->Count() == 0 && !query.filled,
               "not supported: %d messages, %d records", message_box.shown, records->Count());
    return 0;
  }
  FUZZ_CHECK(message_box.shown == 0, "message box for result %u", query.first_result);
  const bool over_cap = query.first_size > kLargestTable;
  FUZZ_CHECK(!over_cap || (query.calls == 1 && records->Count() == 0),
             "a table of %u bytes was asked for, %d records", query.first_size, records->Count());
  if (query.calls == 1) {
    // Only a count too small to hold a row count, or one over 64 MiB, is a reason not to ask
    // for the table.
    FUZZ_CHECK((query.first_size < t::kCountSize || over_cap) && records->Count() == 0,
               "no second query for a table of %u bytes", query.first_size);
    return 0;
  }
  FUZZ_CHECK(query.given_size == query.first_size,
             "the reader sized its buffer %u for a table of %u", query.given_size,
             query.first_size);

  // What the buffer holds, as the reader saw it.
  std::vector<std::uint8_t> buffer(query.given_size, 0);
  std::copy_n(query.table.begin(), std::min<std::size_t>(query.given_size, query.table.size()),
              buffer.begin());
  if (query.second_result != t::kNoError || buffer.size() < t::kCountSize) {
    FUZZ_CHECK(records->Count() == 0 && reader.BytesReceived() == 0 && reader.BytesSent() == 0,
               "failed fill gave %d records", records->Count());
    return 0;
  }
  const std::uint32_t row_count = Le32(buffer.data());
  const std::size_t rows_in_buffer = (buffer.size() - t::kCountSize) / t::kRowSize;
  // A fill call that says it wrote less than the buffer may be believed: then fewer rows.
  const std::size_t claimed = std::min<std::size_t>(query.size_after, buffer.size());
  const std::size_t rows_claimed =
      claimed < t::kCountSize ? 0 : (claimed - t::kCountSize) / t::kRowSize;
  const auto count = static_cast<std::size_t>(records->Count());
  FUZZ_CHECK(count <= std::min<std::size_t>(row_count, rows_in_buffer),
             "%zu records from a table of %u rows with room for %zu", count, row_count,
             rows_in_buffer);
  if (row_count <= 32767) {
    FUZZ_CHECK(count == std::min<std::size_t>(row_count, rows_in_buffer) ||
                   count == std::min<std::size_t>(row_count, rows_claimed),
               "%zu records from a table of %u rows, room for %zu, %zu said filled", count,
               row_count, rows_in_buffer, rows_claimed);
  }
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
  int position = 1;
  for (const auto& record : *records) {
    const std::uint8_t* row =
        buffer.data() + t::kCountSize + static_cast<std::size_t>(position - 1) * t::kRowSize;
    FUZZ_CHECK(record != nullptr, "row %d: no record", position);
    CheckRecord(*record, row, position);
    const auto figure = std::find_if(
        query.octets64.begin(), query.octets64.end(),
        [&](const ombrisk::IfOctets64& f) { return f.index == record->InterfaceIndex(); });
    if (figure == query.octets64.end()) {
      FUZZ_CHECK(
          !record->HasOctets64() && record->OctetsReceived64() == 0 && record->OctetsSent64() == 0,
          "row %d: full counters without a figure for index %u", position,
          record->InterfaceIndex());
    } else {
      FUZZ_CHECK(record->HasOctets64() && record->OctetsReceived64() == figure->in_octets &&
                     record->OctetsSent64() == figure->out_octets,
                 "row %d: full counters %llu/%llu, the first figure for index %u is %llu/%llu",
                 position, static_cast<unsigned long long>(record->OctetsReceived64()),
                 static_cast<unsigned long long>(record->OctetsSent64()), record->InterfaceIndex(),
                 static_cast<unsigned long long>(figure->in_octets),
                 static_cast<unsigned long long>(figure->out_octets));
    }
    received += Le32(row + t::kInOctets);
    sent += Le32(row + t::kOutOctets);
    ++position;
  }
  // The totals may wrap in a narrower type; their low 32 bits are the sum's either way.
  FUZZ_CHECK(
      static_cast<std::uint32_t>(reader.BytesReceived()) == static_cast<std::uint32_t>(received) &&
          static_cast<std::uint32_t>(reader.BytesSent()) == static_cast<std::uint32_t>(sent),
      "totals %llu/%llu, rows sum to %llu/%llu",
      static_cast<unsigned long long>(reader.BytesReceived()),
      static_cast<unsigned long long>(reader.BytesSent()),
      static_cast<unsigned long long>(received), static_cast<unsigned long long>(sent));
  return 0;
}
