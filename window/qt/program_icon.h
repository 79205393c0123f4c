// The program's icon, a network adapter card, from the one picture res/ombrisk.xpm.
#pragma once

#include <QIcon>

namespace ombrisk {

QIcon ProgramIcon();

}  // namespace ombrisk
