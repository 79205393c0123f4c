// Shows the main window over fakes, with the figures of a long session (the cost in the hundreds
// of thousands), in front of a desktop in the application's palette, and saves what the
// display server shows of it and a margin of the desktop as a PNG:
//   window_shot OUT.png [--dark]
// --dark puts the Fusion style and a dark palette on the application first, as a dark desktop
// theme would. Run under Xvfb; QT_SCALE_FACTOR=2 gives the 200 % window.

#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>

#include "tests/qt/dark_palette.h"
#include "tests/support/fakes.h"
#include "tests/support/memory_settings.h"
#include "ui/qt/front_end.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_shot OUT.png [--dark]\n");
    return 2;
  }
  QApplication app(argc, argv);
  if (argc > 2 && std::strcmp(argv[2], "--dark") == 0) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(ombrisk::testing::DarkPalette());
  }
  using ombrisk::testing::Row;
  ombrisk::testing::SequencedIfTableQuery table;
  // 4095.99 MB received at 100 roubles, 500 MB sent at 1.5.
  table.SetRows({Row("lo", 0, 0), Row("eth0", 4294967295U, 524288000U)});
  ombrisk::testing::MemorySettingsBackend memory;
  memory.Set("Vellicor", "Config", "interf1", "1");
  memory.Set("Vellicor", "Config", "text1.text", "100");
  memory.Set("Vellicor", "Config", "text2.text", "1,5");
  memory.Set("Vellicor", "Config", "AutoStart", "0");
  ombrisk::SettingsStore store{memory};
  ombrisk::testing::FakeLogonStart logon;
  ombrisk::testing::FakeAppFacts facts;
  ombrisk::testing::FakeClock clock;
  ombrisk::FrontEndQt front(ombrisk::PlatformServices{table, store, logon, facts, clock,
                                                      ombrisk::Locale::Russian(), [] {}});
  // The desktop behind the window, in the application's palette: a margin of it is in the shot.
  QWidget desktop(nullptr, Qt::FramelessWindowHint);
  desktop.setAutoFillBackground(true);
  desktop.setGeometry(QGuiApplication::primaryScreen()->geometry());
  desktop.show();
  front.Tray().tray_available = [] { return false; };
  front.Start();
  front.Window().ShowWindow();
  front.Form().Timer2_Timer();
  QTest::qWait(1000);
  front.Window().raise();
  QTest::qWait(200);
  constexpr int kMargin = 12;
  const QRect around =
      front.Window().frameGeometry().adjusted(-kMargin, -kMargin, kMargin, kMargin);
  const QPixmap shot = front.Window().screen()->grabWindow(0, around.x(), around.y(),
                                                           around.width(), around.height());
  if (!shot.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "window_shot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
