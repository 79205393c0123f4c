// The program's icon, a network adapter card, in every size the build renders from the one
// drawing res/ombrisk.svg. The sizes are compiled into the program, so it has its icon whether
// it is installed or not. Each size is read from the program's resources when it is first
// asked for: a tray asks for one or two, and the pictures nobody shows take no memory.
#pragma once

#include <QIcon>

namespace ombrisk {

// The one icon of the program (the windows' and the tray's share it and what it has loaded).
QIcon ProgramIcon();

}  // namespace ombrisk
