#include "window/qt/program_icon.h"

#include <QPixmap>

#include "res/ombrisk.xpm"

namespace ombrisk {

QIcon ProgramIcon() {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-array-to-pointer-decay): XPM is an array of lines
  return {QPixmap(ombrisk_xpm)};
}

}  // namespace ombrisk
