#include "stats/if_table_query_win32.h"

// iphlpapi.h builds on windows.h; its GetIfTable2 row types need winsock2's address types,
// which winsock2.h must bring in ahead of windows.h.
// clang-format off
#include <winsock2.h>
#include <ws2ipdef.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "base/scoped_win32.h"
#include "base/system_library_win32.h"
#include "base/wide_win32.h"
#include "stats/if_table.h"

namespace ombrisk {

namespace {

// The IP Helper library is no KnownDLL: imported by name, a copy beside the program would be
// loaded in its place. It is loaded from the system folder once, and its calls looked up;
// GetIfTable2 came with Vista, so a system without it still runs, with no full counters.
// WINAPI matters on i686, where these are __stdcall.
using GetIfTableCall = DWORD(WINAPI*)(PMIB_IFTABLE table, PULONG size, BOOL sort);
using GetIfTable2Call = DWORD(WINAPI*)(PMIB_IF_TABLE2* table);
using FreeMibTableCall = VOID(WINAPI*)(PVOID memory);

struct IpHelperCalls {
  win32::ScopedModule loaded;
  GetIfTableCall get_table = nullptr;
  GetIfTable2Call get_table2 = nullptr;
  FreeMibTableCall free_table = nullptr;
};

// FARPROC goes through void (*)(): the one function type a cast to any other is allowed from.
template <typename Call>
Call Lookup(HMODULE module, const char* name) {
  return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

IpHelperCalls Resolve() {
  IpHelperCalls calls;
  calls.loaded.Reset(win32::LoadSystemLibrary(L"iphlpapi.dll"));
  HMODULE module = calls.loaded.Get();
  if (module == nullptr) return calls;
  calls.get_table = Lookup<GetIfTableCall>(module, "GetIfTable");
  calls.get_table2 = Lookup<GetIfTable2Call>(module, "GetIfTable2");
  calls.free_table = Lookup<FreeMibTableCall>(module, "FreeMibTable");
  // Neither is of use without the other: a table that cannot be freed is not taken.
  if (calls.get_table2 == nullptr || calls.free_table == nullptr) {
    calls.get_table2 = nullptr;
    calls.free_table = nullptr;
  }
  return calls;
}

// Looked up once for the program's life.
const IpHelperCalls& Calls() {
  static const IpHelperCalls calls = Resolve();
  return calls;
}

// The table GetIfTable2 hands out, given back with FreeMibTable.
class Table2 {
 public:
  explicit Table2(const IpHelperCalls& calls) : calls_(calls) {
    if (calls_.get_table2 != nullptr && calls_.get_table2(&table_) != NO_ERROR) table_ = nullptr;
  }
  Table2(const Table2&) = delete;
  Table2& operator=(const Table2&) = delete;
  ~Table2() {
    if (table_ != nullptr) calls_.free_table(table_);
  }
  [[nodiscard]] const MIB_IF_TABLE2* Get() const { return table_; }

 private:
  const IpHelperCalls& calls_;
  PMIB_IF_TABLE2 table_ = nullptr;
};

std::uint32_t ReadU32(const std::uint8_t* p) {
  std::uint32_t value = 0;
  std::memcpy(&value, p, sizeof value);
  return value;
}

}  // namespace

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

// GetIfTable2's rows are read through the platform's own structures, which must lay them out
// as the system does. The row holds no pointer, and its first 64-bit counter (after the
// 4-byte connection type at 1184) is aligned to 8 on i686 as on x86_64: 1352 bytes, InOctets
// at 1208 and OutOctets at 1280 on both, and the table's rows (aligned to 8) after its 4-byte
// count and 4 bytes of padding. Each build asserts them for its own architecture.
static_assert(alignof(MIB_IF_ROW2) == 8);
static_assert(sizeof(MIB_IF_ROW2) == 1352);
static_assert(offsetof(MIB_IF_ROW2, InterfaceIndex) == 8);
static_assert(offsetof(MIB_IF_ROW2, ConnectionType) == 1184);
static_assert(offsetof(MIB_IF_ROW2, InOctets) == 1208);
static_assert(offsetof(MIB_IF_ROW2, OutOctets) == 1280);
static_assert(offsetof(MIB_IF_TABLE2, NumEntries) == 0);
static_assert(offsetof(MIB_IF_TABLE2, Table) == 8);

std::uint32_t IfTableQueryWin32::GetIfTable(std::uint8_t* buffer, std::uint32_t* size, bool sort) {
  octets64_.clear();
  const IpHelperCalls& calls = Calls();
  if (calls.get_table == nullptr) return ERROR_NOT_SUPPORTED;
  ULONG bytes = *size;
  const DWORD result =
      calls.get_table(reinterpret_cast<PMIB_IFTABLE>(buffer), &bytes, sort ? TRUE : FALSE);
  *size = bytes;
  if (result == NO_ERROR && buffer != nullptr) KeepOctets64(buffer, bytes);
  return result;
}

void IfTableQueryWin32::KeepOctets64(const std::uint8_t* table, std::uint32_t filled) {
  const Table2 table2(Calls());
  if (table2.Get() == nullptr || filled < if_table::kCountSize) return;
  const std::size_t rows =
      std::min<std::size_t>(ReadU32(table), (filled - if_table::kCountSize) / if_table::kRowSize);
  const MIB_IF_TABLE2& wide = *table2.Get();
  for (std::size_t k = 0; k < rows; ++k) {
    const std::uint32_t index =
        ReadU32(table + if_table::kCountSize + k * if_table::kRowSize + if_table::kIndex);
    for (ULONG i = 0; i < wide.NumEntries; ++i) {
      const MIB_IF_ROW2& row = wide.Table[i];
      if (row.InterfaceIndex != index) continue;
      octets64_.push_back({index, row.InOctets, row.OutOctets});
      break;
    }
  }
}

std::string IfTableQueryWin32::DecodeDescription(std::string_view bytes) const {
  return Utf8FromAnsi(bytes);
}

}  // namespace ombrisk
