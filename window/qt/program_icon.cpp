#include "window/qt/program_icon.h"

#include <QPixmap>

#include "res/ombrisk.xpm"

namespace ombrisk {

QIcon ProgramIcon() { return QIcon(QPixmap(ombrisk_xpm)); }

}  // namespace ombrisk
