#include "stats/c_ip_helper.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/app_title.h"
#include "stats/if_table.h"
#include "text/utf.h"

namespace ombrisk {

namespace {

constexpr const char* kNotSupportedText = "IP Helper is not supported by this system.";

// No interface table comes near 64 MiB (78,000 rows): a larger size is a query gone wrong and a
// failed read, not a buffer to allocate.
constexpr std::uint32_t kLargestTable = std::uint32_t{64} * 1024 * 1024;
constexpr std::size_t kKeptTable = std::size_t{1024} * 1024;

// The table's numbers are little-endian whatever the host.
std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// One row of the table, read in place: every field access stays inside the row's 860 bytes.
class RowView {
 public:
  explicit RowView(const std::uint8_t* bytes) : bytes_(bytes) {}

  [[nodiscard]] std::uint32_t U32(std::size_t offset) const { return ReadU32(bytes_ + offset); }
  [[nodiscard]] const std::uint8_t* At(std::size_t offset) const { return bytes_ + offset; }

 private:
  const std::uint8_t* bytes_;
};

// "00" for a zero byte, otherwise upper-case hex without a leading zero, bytes joined by "-":
// 00 1A 2B 0C 00 FF reads "00-1A-2B-C-00-FF".
std::string AddressText(const RowView& row) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  const std::size_t length =
      std::min<std::size_t>(row.U32(if_table::kPhysAddrLen), if_table::kPhysAddrBytes);
  const std::uint8_t* bytes = row.At(if_table::kPhysAddr);
  std::string text;
  text.reserve(3 * length);
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t b = bytes[i];
    if (b == 0) {
      text += "00";
    } else {
      if (b >= 0x10) text += kDigits[b >> 4];
      text += kDigits[b & 0x0F];
    }
    text += '-';
  }
  if (!text.empty()) text.pop_back();  // the final "-"
  return text;
}

// The wide name: little-endian UTF-16 units up to the first NUL unit, or all 256.
std::string NameText(const RowView& row) {
  const std::uint8_t* bytes = row.At(if_table::kName);
  auto unit_at = [bytes](std::size_t i) {
    return static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  };
  std::size_t length = 0;
  bool ascii = true;
  for (; length < if_table::kNameUnits; ++length) {
    const char16_t unit = unit_at(length);
    if (unit == 0) break;
    ascii = ascii && unit < 0x80;
  }
  if (ascii) {  // the usual name, converted without a detour through UTF-16
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>(bytes[2 * i]);
    return text;
  }
  std::u16string units(length, u'\0');
  for (std::size_t i = 0; i < length; ++i) units[i] = unit_at(i);
  return Utf16ToUtf8(units);
}

// dwDescrLen bytes of bDescr (all 256 when it claims more), NULs included: a length that counts
// the terminating NUL gives a description ending in one. Decoding only the counted bytes keeps
// a multi-byte code page from splitting a character at the cut.
std::string DescriptionText(const RowView& row, const IfTableQuery& query) {
  const std::size_t length =
      std::min<std::size_t>(row.U32(if_table::kDescrLen), if_table::kDescrBytes);
  const auto* bytes = reinterpret_cast<const char*>(row.At(if_table::kDescr));
  return query.DecodeDescription(std::string_view(bytes, length));
}

}  // namespace

CIpHelper::CIpHelper(IfTableQuery& query, MessageBox& message_box)
    : query_(query), message_box_(message_box) {}

CInterfacesPtr CIpHelper::Interfaces() {
  interfaces_.reset();
  interfaces_ = std::make_shared<CInterfaces>();
  FillInterfaces();
  return interfaces_;
}

void CIpHelper::SetInterfaces(CInterfacesPtr vData) { interfaces_ = std::move(vData); }

void CIpHelper::FillInterfaces() {
  bytes_received_ = 0;
  bytes_sent_ = 0;

  std::uint32_t size = 0;
  if (query_.GetIfTable(nullptr, &size, false) == if_table::kErrorNotSupported) {
    message_box_.Show(kNotSupportedText, kAppTitle);  // the application title as caption
    return;
  }

  if (size > kLargestTable) return;
  // Zeroed as a new buffer would be: nothing of the last read shows through a short fill. The
  // storage of a once very large table is not kept for the small ones after it.
  std::vector<std::uint8_t>& buffer = table_;
  if (buffer.capacity() > kKeptTable && size <= kKeptTable) buffer = {};
  buffer.assign(size, 0);
  std::uint32_t filled = size;
  if (query_.GetIfTable(buffer.data(), &filled, false) != if_table::kNoError) return;

  // Never read past what the query filled: the count is trusted only as far as whole rows are
  // present in the returned size (and never beyond the buffer itself).
  const std::size_t present = std::min<std::size_t>(filled, buffer.size());
  if (present < if_table::kCountSize) return;
  const std::size_t whole_rows = (present - if_table::kCountSize) / if_table::kRowSize;
  const std::size_t rows = std::min<std::size_t>(ReadU32(buffer.data()), whole_rows);

  // Positions and offsets are size_t: row 40 begins at byte 33,544, and every row is read.
  for (std::size_t k = 0; k < rows; ++k) {
    const RowView row(buffer.data() + if_table::kCountSize + k * if_table::kRowSize);
    auto record = std::make_shared<CInterface>();
    record->SetInterfaceDescription(DescriptionText(row, query_));
    record->SetAdapterAddress(AddressText(row));
    record->SetAdminStatus(row.U32(if_table::kAdminStatus));
    record->SetInterfaceIndex(row.U32(if_table::kIndex));
    record->SetDiscardedIncomingPackets(row.U32(if_table::kInDiscards));
    record->SetIncomingErrors(row.U32(if_table::kInErrors));
    record->SetNonunicastPacketsReceived(row.U32(if_table::kInNUcastPkts));
    record->SetOctetsReceived(row.U32(if_table::kInOctets));
    record->SetUnicastPacketsReceived(row.U32(if_table::kInUcastPkts));
    record->SetUnknownProtocolPackets(row.U32(if_table::kInUnknownProtos));
    record->SetMaximumTransmissionUnit(row.U32(if_table::kMtu));
    record->SetOperationalStatus(row.U32(if_table::kOperStatus));
    record->SetDiscardedOutgoingPackets(row.U32(if_table::kOutDiscards));
    record->SetOutgoingErrors(row.U32(if_table::kOutErrors));
    record->SetNonunicastPacketsSent(row.U32(if_table::kOutNUcastPkts));
    record->SetOctetsSent(row.U32(if_table::kOutOctets));
    record->SetOutputQueueLength(row.U32(if_table::kOutQLen));
    record->SetUnicastPacketsSent(row.U32(if_table::kOutUcastPkts));
    record->SetSpeed(row.U32(if_table::kSpeed));
    record->SetInterfaceType(row.U32(if_table::kType));
    record->SetInterfaceName(NameText(row));
    // dwLastChange is not read: LastChange keeps the epoch.

    // The totals are 64-bit: the sum of many 32-bit counters goes on past 2^32 without wrapping.
    bytes_received_ += row.U32(if_table::kInOctets);
    bytes_sent_ += row.U32(if_table::kOutOctets);

    interfaces_->Add(record);  // clears `record`: the next row starts from a new one
  }
  AddOctets64();
}

void CIpHelper::AddOctets64() {
  // Asked right after the fill, before anything else queries the table. A figure for an index
  // no row has is dropped; a row without one keeps HasOctets64 false.
  const std::span<const IfOctets64> given = query_.Octets64();
  if (given.empty()) return;
  // Sorted by index so that a table of many rows is matched without a search per row; of two
  // figures for one index the first given counts. The kernel gives them in index order, so a
  // copy is sorted only when they come otherwise.
  auto by_index = [](const IfOctets64& a, const IfOctets64& b) { return a.index < b.index; };
  std::span<const IfOctets64> figures = given;
  std::vector<IfOctets64> sorted;
  if (!std::is_sorted(given.begin(), given.end(), by_index)) {
    sorted.assign(given.begin(), given.end());
    std::stable_sort(sorted.begin(), sorted.end(), by_index);
    figures = sorted;
  }
  for (const auto& record : *interfaces_) {
    const IfOctets64 key{record->InterfaceIndex(), 0, 0};
    const auto match = std::lower_bound(figures.begin(), figures.end(), key, by_index);
    if (match == figures.end() || match->index != key.index) continue;
    record->SetOctetsReceived64(match->in_octets);
    record->SetOctetsSent64(match->out_octets);
    record->SetHasOctets64(true);
  }
}

}  // namespace ombrisk
