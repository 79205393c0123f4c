// The program's icon, a network adapter card, in every size the build renders from the one
// drawing res/ombrisk.svg. The sizes are compiled into the program, so it has its icon whether
// it is installed or not.
#pragma once

#include <QIcon>

namespace ombrisk {

QIcon ProgramIcon();

}  // namespace ombrisk
