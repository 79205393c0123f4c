// The interface table query, in the shape of GetIfTable: the caller passes a buffer (or none),
// the address of a byte count and a sort flag, and gets a result code (if_table.h). Called
// with no buffer and the count at 0 it leaves the needed size in the count; called with a
// buffer of that size it fills the table and returns 0. "Not supported" (50) means the
// platform has no table at all. Sources: GetIfTable on Windows, an rtnetlink dump on Linux,
// a builder of row values in the tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrisk {

class IfTableQuery {
 public:
  virtual ~IfTableQuery() = default;
  virtual std::uint32_t GetIfTable(std::uint8_t* buffer, std::uint32_t* size, bool sort) = 0;
  // Decodes description bytes from the code page the platform writes them in (the ANSI code
  // page on Windows, UTF-8 on Linux) into UTF-8. NUL bytes become NUL characters.
  virtual std::string DecodeDescription(std::string_view bytes) const = 0;
};

}  // namespace ombrisk
