// The interface table from the system: GetIfTable of the IP Helper library, passed through
// unchanged. Descriptions are bytes in the ANSI code page and are decoded from it.
#pragma once

#include "stats/if_table_query.h"

namespace ombrisk {

class IfTableQueryWin32 final : public IfTableQuery {
 public:
  std::uint32_t GetIfTable(std::uint8_t* buffer, std::uint32_t* size, bool sort) override;
  std::string DecodeDescription(std::string_view bytes) const override;
};

}  // namespace ombrisk
