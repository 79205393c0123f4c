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
// call rewrites the count (its top bit: a count from bytes 1..4 over 64 MiB taken whole); the
// rest is the table.
//
// Sizes from 64 KiB up to 64 MiB are not tried: their buffer would be all padding past the
// table (inputs stop at 40,000 bytes), read by the same code as a 64 KiB one, and zeroing and
// faulting in megabytes for such inputs took most of the run's time. The core tests read a
// table at exactly 64 MiB; sizes over it, which allocate nothing, are still fuzzed.
//
// Nothing here allocates per row: the expected texts are built in fixed buffers and the rows
// are read from the input itself, so the run's time goes to the reader.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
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

FUZZ_UNCOVERED std::uint32_t Le32(const std::uint8_t* p) {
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
  std::span<const std::uint8_t> table;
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

// The expected texts, written into fixed buffers: a description is at most 256 bytes of two
// UTF-8 bytes each, an address 8 bytes of three characters, a compared name 256 ASCII units.
using DescriptionText = std::array<char, 2 * t::kDescrBytes>;
using AddressText = std::array<char, 3 * t::kPhysAddrBytes>;
using NameText = std::array<char, t::kNameUnits>;

FUZZ_UNCOVERED std::string_view ExpectedDescription(const std::uint8_t* row, DescriptionText& out) {
  const std::size_t length = std::min<std::size_t>(Le32(row + t::kDescrLen), t::kDescrBytes);
  std::size_t n = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t byte = row[t::kDescr + i];
    if (byte < 0x80) {
      out[n++] = static_cast<char>(byte);
    } else {
      out[n++] = static_cast<char>(0xC0 | (byte >> 6));
      out[n++] = static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return {out.data(), n};
}

// Only for a length of at most 8 bytes.
FUZZ_UNCOVERED std::string_view ExpectedAddress(const std::uint8_t* row, AddressText& out) {
  const std::uint32_t length = Le32(row + t::kPhysAddrLen);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::size_t n = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    const std::uint8_t byte = row[t::kPhysAddr + i];
    if (byte == 0) {
      out[n++] = '0';
      out[n++] = '0';
    } else {
      if (byte >= 16) out[n++] = kHex[byte >> 4];
      out[n++] = kHex[byte & 15];
    }
    out[n++] = '-';
  }
  if (n != 0) --n;
  return {out.data(), n};
}

// Only plain ASCII names are compared; for others, which must merely come back, no text.
FUZZ_UNCOVERED std::optional<std::string_view> ExpectedName(const std::uint8_t* row,
                                                            NameText& out) {
  std::size_t n = 0;
  for (; n < t::kNameUnits; ++n) {
    const auto unit = static_cast<char16_t>(row[t::kName + 2 * n] | row[t::kName + 2 * n + 1] << 8);
    if (unit == 0) break;
    if (unit >= 0x80) return std::nullopt;
    out[n] = static_cast<char>(unit);
  }
  return std::string_view(out.data(), n);
}

FUZZ_UNCOVERED void CheckRecord(const ombrisk::CInterface& record, const std::uint8_t* row,
                                int position) {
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

  DescriptionText description;
  const std::string_view expected_description = ExpectedDescription(row, description);
  FUZZ_CHECK(record.InterfaceDescription() == expected_description,
             "row %d: description of %zu bytes, expected %zu", position,
             record.InterfaceDescription().size(), expected_description.size());

  if (Le32(row + t::kPhysAddrLen) <= t::kPhysAddrBytes) {
    AddressText address;
    const std::string_view expected_address = ExpectedAddress(row, address);
    FUZZ_CHECK(record.AdapterAddress() == expected_address,
               "row %d: address \"%s\", expected \"%.*s\"", position,
               record.AdapterAddress().c_str(), static_cast<int>(expected_address.size()),
               expected_address.data());
  }
  NameText name;
  if (const auto expected_name = ExpectedName(row, name)) {
    FUZZ_CHECK(record.InterfaceName() == *expected_name, "row %d: name \"%s\", expected \"%.*s\"",
               position, record.InterfaceName().c_str(), static_cast<int>(expected_name->size()),
               expected_name->data());
  }
}

// The buffer as the reader saw it: the table's bytes, then zeros up to the size it gave. Rows
// are read from the input where they lie whole in it, and copied out with their zeros where
// the table ends inside them.
class FilledBuffer {
 public:
  FilledBuffer(std::span<const std::uint8_t> table, std::size_t size)
      : table_(table.first(std::min(table.size(), size))), size_(size) {}

  std::size_t size() const { return size_; }

  FUZZ_UNCOVERED std::uint32_t Count() {
    std::array<std::uint8_t, t::kCountSize> count{};
    std::copy_n(table_.begin(), std::min(table_.size(), count.size()), count.begin());
    return Le32(count.data());
  }

  // Row k (0-based) of a buffer that holds it whole.
  FUZZ_UNCOVERED const std::uint8_t* Row(std::size_t k) {
    const std::size_t begin = t::kCountSize + k * t::kRowSize;
    if (begin + t::kRowSize <= table_.size()) return table_.data() + begin;
    row_.fill(0);
    if (begin < table_.size()) {
      std::copy(table_.begin() + static_cast<std::ptrdiff_t>(begin), table_.end(), row_.begin());
    }
    return row_.data();
  }

 private:
  std::span<const std::uint8_t> table_;
  std::size_t size_;
  std::array<std::uint8_t, t::kRowSize> row_{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 7) return 0;
  ScriptedQuery query;
  query.table = std::span(data + 7, size - 7);
  query.first_result = ResultCode(data[0], Le32(data + 1));
  // Mostly the table's own size, sometimes any size below 64 KiB, sometimes any size over
  // 64 MiB: there the reader must give up before it allocates.
  const std::uint32_t raw_size = Le32(data + 1);
  if ((data[0] & 0x80) == 0) {
    query.first_size = static_cast<std::uint32_t>(query.table.size());
  } else if ((data[6] & 0x80) != 0 && raw_size > kLargestTable) {
    query.first_size = raw_size;
  } else {
    query.first_size = raw_size % (64 * 1024);
  }
  query.second_result = ResultCode(data[5], raw_size ^ 0x5A5A5A5Au);
  query.second_size_mode = data[6];

  // Full counters whose high halves tell the rows apart and whose low halves are the table's.
  query.octets64.reserve(query.table.size() / t::kRowSize);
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

  FilledBuffer buffer(query.table, query.given_size);
  if (query.second_result != t::kNoError || buffer.size() < t::kCountSize) {
    FUZZ_CHECK(records->Count() == 0 && reader.BytesReceived() == 0 && reader.BytesSent() == 0,
               "failed fill gave %d records", records->Count());
    return 0;
  }
  const std::uint32_t row_count = buffer.Count();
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
    const std::uint8_t* row = buffer.Row(static_cast<std::size_t>(position - 1));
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
