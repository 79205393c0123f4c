#include "stats/if_table_query_win32.h"

// iphlpapi.h builds on windows.h
// clang-format off
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include <cstddef>

#include "stats/if_table.h"
#include "base/wide_win32.h"

namespace ombrisk {

// The reader parses the buffer by the offsets of if_table.h; the platform's own structures
// must lay the bytes out the same way, on i686 and on x86_64 alike.
static_assert(sizeof(MIB_IFROW) == if_table::kRowSize);
static_assert(offsetof(MIB_IFTABLE, table) == if_table::kCountSize);
static_assert(offsetof(MIB_IFROW, wszName) == if_table::kName);
static_assert(offsetof(MIB_IFROW, dwIndex) == if_table::kIndex);
static_assert(offsetof(MIB_IFROW, dwType) == if_table::kType);
static_assert(offsetof(MIB_IFROW, dwMtu) == if_table::kMtu);
static_assert(offsetof(MIB_IFROW, dwSpeed) == if_table::kSpeed);
static_assert(offsetof(MIB_IFROW, dwPhysAddrLen) == if_table::kPhysAddrLen);
static_assert(offsetof(MIB_IFROW, bPhysAddr) == if_table::kPhysAddr);
static_assert(offsetof(MIB_IFROW, dwAdminStatus) == if_table::kAdminStatus);
static_assert(offsetof(MIB_IFROW, dwOperStatus) == if_table::kOperStatus);
static_assert(offsetof(MIB_IFROW, dwLastChange) == if_table::kLastChange);
static_assert(offsetof(MIB_IFROW, dwInOctets) == if_table::kInOctets);
static_assert(offsetof(MIB_IFROW, dwInUcastPkts) == if_table::kInUcastPkts);
static_assert(offsetof(MIB_IFROW, dwInNUcastPkts) == if_table::kInNUcastPkts);
static_assert(offsetof(MIB_IFROW, dwInDiscards) == if_table::kInDiscards);
static_assert(offsetof(MIB_IFROW, dwInErrors) == if_table::kInErrors);
static_assert(offsetof(MIB_IFROW, dwInUnknownProtos) == if_table::kInUnknownProtos);
static_assert(offsetof(MIB_IFROW, dwOutOctets) == if_table::kOutOctets);
static_assert(offsetof(MIB_IFROW, dwOutUcastPkts) == if_table::kOutUcastPkts);
static_assert(offsetof(MIB_IFROW, dwOutNUcastPkts) == if_table::kOutNUcastPkts);
static_assert(offsetof(MIB_IFROW, dwOutDiscards) == if_table::kOutDiscards);
static_assert(offsetof(MIB_IFROW, dwOutErrors) == if_table::kOutErrors);
static_assert(offsetof(MIB_IFROW, dwOutQLen) == if_table::kOutQLen);
static_assert(offsetof(MIB_IFROW, dwDescrLen) == if_table::kDescrLen);
static_assert(offsetof(MIB_IFROW, bDescr) == if_table::kDescr);

std::uint32_t IfTableQueryWin32::GetIfTable(std::uint8_t* buffer, std::uint32_t* size, bool sort) {
  ULONG bytes = *size;
  const DWORD result =
      ::GetIfTable(reinterpret_cast<PMIB_IFTABLE>(buffer), &bytes, sort ? TRUE : FALSE);
  *size = bytes;
  return result;
}

std::string IfTableQueryWin32::DecodeDescription(std::string_view bytes) const {
  return Utf8FromAnsi(bytes);
}

}  // namespace ombrisk
