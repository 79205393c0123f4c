// The interface table as the platform's GetIfTable lays it out: a 4-byte row count, then rows
// of 860 bytes in the MIB_IFROW form. Offsets are written here from the published field list;
// every source (Windows, Linux, the tests' builder) writes these bytes and the reader parses
// them the same way on every platform. All numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ombrisk::if_table {

// Result codes of the query, as GetIfTable returns them.
inline constexpr std::uint32_t kNoError = 0;
inline constexpr std::uint32_t kErrorNotSupported = 50;
inline constexpr std::uint32_t kErrorInsufficientBuffer = 122;

inline constexpr std::size_t kCountSize = 4;  // dwNumEntries
inline constexpr std::size_t kRowSize = 860;  // sizeof(MIB_IFROW)

inline constexpr std::size_t kNameUnits = 256;    // wszName: UTF-16LE code units
inline constexpr std::size_t kPhysAddrBytes = 8;  // bPhysAddr
inline constexpr std::size_t kDescrBytes = 256;   // bDescr

// Field offsets inside one row.
inline constexpr std::size_t kName = 0;  // WCHAR wszName[256]
inline constexpr std::size_t kIndex = 512;
inline constexpr std::size_t kType = 516;
inline constexpr std::size_t kMtu = 520;
inline constexpr std::size_t kSpeed = 524;
inline constexpr std::size_t kPhysAddrLen = 528;
inline constexpr std::size_t kPhysAddr = 532;  // BYTE bPhysAddr[8]
inline constexpr std::size_t kAdminStatus = 540;
inline constexpr std::size_t kOperStatus = 544;
inline constexpr std::size_t kLastChange = 548;
inline constexpr std::size_t kInOctets = 552;
inline constexpr std::size_t kInUcastPkts = 556;
inline constexpr std::size_t kInNUcastPkts = 560;
inline constexpr std::size_t kInDiscards = 564;
inline constexpr std::size_t kInErrors = 568;
inline constexpr std::size_t kInUnknownProtos = 572;
inline constexpr std::size_t kOutOctets = 576;
inline constexpr std::size_t kOutUcastPkts = 580;
inline constexpr std::size_t kOutNUcastPkts = 584;
inline constexpr std::size_t kOutDiscards = 588;
inline constexpr std::size_t kOutErrors = 592;
inline constexpr std::size_t kOutQLen = 596;
inline constexpr std::size_t kDescrLen = 600;
inline constexpr std::size_t kDescr = 604;  // BYTE bDescr[256]

static_assert(kDescr + kDescrBytes == kRowSize);

}  // namespace ombrisk::if_table
