#include "ui/qt/program_icon.h"

#include <QDir>
#include <QDirIterator>
#include <QPixmap>

namespace ombrisk {

QIcon ProgramIcon() {
  // Every size is its own rendering (cmake/OmbriskQt.cmake): the window and the tray take the
  // one the desktop asks for instead of a single picture scaled.
  QIcon icon;
  QDirIterator sizes(QStringLiteral(":/ombrisk/icons"), QDir::Files);
  while (sizes.hasNext()) {
    icon.addPixmap(QPixmap(sizes.next()));
  }
  return icon;
}

}  // namespace ombrisk
