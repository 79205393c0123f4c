#include "stats/c_interfaces.h"

#include <cmath>
#include <optional>
#include <utility>

#include "base/failure.h"

namespace ombrisk {

namespace {

// The 0-based slot a key addresses, or nothing: only whole numbers inside 1..count do. A text
// is a key, and no record has one.
std::optional<std::size_t> SlotOf(const IndexKey& key, std::size_t count) noexcept {
  if (const auto* whole = std::get_if<std::int64_t>(&key)) {
    if (*whole >= 1 && static_cast<std::uint64_t>(*whole) <= count) {
      return static_cast<std::size_t>(*whole - 1);
    }
    return std::nullopt;
  }
  if (const auto* real = std::get_if<double>(&key)) {
    // NaN and the infinities fail the range test; a fraction is no position.
    if (!(*real >= 1.0 && *real <= static_cast<double>(count)) || std::floor(*real) != *real) {
      return std::nullopt;
    }
    return static_cast<std::size_t>(*real) - 1;
  }
  return std::nullopt;
}

}  // namespace

CInterfacePtr CInterfaces::Add(CInterfacePtr& objInterface) {
  records_.push_back(std::move(objInterface));
  objInterface.reset();  // a moved-from shared_ptr is empty already; say so for the reader
  return records_.back();
}

CInterfacePtr CInterfaces::Item(const IndexKey& vntIndexKey) const noexcept {
  const auto slot = SlotOf(vntIndexKey, records_.size());
  if (!slot) return nullptr;
  return records_[*slot];
}

std::int32_t CInterfaces::Count() const noexcept {
  return static_cast<std::int32_t>(records_.size());
}

void CInterfaces::Remove(const IndexKey& vntIndexKey) {
  const auto slot = SlotOf(vntIndexKey, records_.size());
  if (!slot) {
    throw Failure(ErrorCode::kSubscriptOutOfRange, "Subscript out of range");
  }
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(*slot));
}

}  // namespace ombrisk
