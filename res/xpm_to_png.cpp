// Build-time tool: writes the program's icon, res/ombrisk.xpm, as a PNG for the icon theme.
// Usage: ombrisk_icon_png OUTPUT.png

#include <cstdio>

#include <QImage>

#include "res/ombrisk.xpm"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  const QImage icon(ombrisk_xpm);
  if (icon.isNull() || !icon.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "%s: could not write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
