// The interface table from the system: GetIfTable of the IP Helper library, passed through
// unchanged. Descriptions are bytes in the ANSI code page and are decoded from it. After a fill,
// the full octet counters of its rows come from GetIfTable2, looked up at run time: a system
// without it still runs, with no full counters.
#pragma once

#include <span>
#include <vector>

#include "stats/if_table_query.h"

namespace ombrisk {

class IfTableQueryWin32 final : public IfTableQuery {
 public:
  std::uint32_t GetIfTable(std::uint8_t* buffer, std::uint32_t* size, bool sort) override;
  std::string DecodeDescription(std::string_view bytes) const override;
  std::span<const IfOctets64> Octets64() const override { return octets64_; }
  // The row's name is a device path; the description is what Windows shows for it.
  InterfaceNaming Naming() const override { return InterfaceNaming::kByDescription; }

 private:
  void KeepOctets64(const std::uint8_t* table, std::uint32_t filled);

  // The full counters of the last table filled; any other call clears them.
  std::vector<IfOctets64> octets64_;
};

}  // namespace ombrisk
