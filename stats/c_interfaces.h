// The ordered collection of the records of one snapshot. Positions are 1-based and follow the
// table's row order; Item answers every unusable argument with an empty reference and never
// throws; Remove reports a bad position to its caller. Enumeration (range-for) goes in
// position order.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "stats/c_interface.h"

namespace ombrisk {

// What Item and Remove accept: a position, or anything else a caller might pass (a text key,
// nothing at all). Only whole positions inside 1..Count address a record.
using IndexKey = std::variant<std::monostate, std::int64_t, double, std::string>;

class CInterfaces {
 public:
  using const_iterator = std::vector<CInterfacePtr>::const_iterator;

  // Appends the record, returns it, and clears the caller's reference.
  CInterfacePtr Add(CInterfacePtr& objInterface);
  // The record at 1-based position vntIndexKey, or an empty reference. Never throws.
  CInterfacePtr Item(const IndexKey& vntIndexKey) const noexcept;
  std::int32_t Count() const noexcept;
  // Removes the record at that position; later records move up. Throws Failure(9) for a bad
  // position or a key.
  void Remove(const IndexKey& vntIndexKey);

  const_iterator begin() const noexcept { return records_.begin(); }
  const_iterator end() const noexcept { return records_.end(); }

 private:
  std::vector<CInterfacePtr> records_;
};

using CInterfacesPtr = std::shared_ptr<CInterfaces>;

}  // namespace ombrisk
