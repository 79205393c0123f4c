// The program's title: the caption of its message box and the name of its logon-start entry.
#pragma once

namespace ombrisk {

inline constexpr const char* kAppTitle = "Ombrisk";

}  // namespace ombrisk
