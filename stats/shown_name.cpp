#include "stats/shown_name.h"

#include <string>
#include <string_view>

namespace ombrisk {

std::string ShownName(const CInterface& record, InterfaceNaming naming) {
  if (naming == InterfaceNaming::kByName) return record.InterfaceName();
  const std::string_view description = record.InterfaceDescription();
  const std::string_view shown = description.substr(0, description.find('\0'));
  // A description of blanks alone shows as nothing, too.
  if (shown.find_first_not_of(' ') == std::string_view::npos) return record.InterfaceName();
  return std::string(shown);
}

}  // namespace ombrisk
