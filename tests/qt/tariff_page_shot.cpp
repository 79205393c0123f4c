// Opens the plan's dialog over the real form and its fakes on a page of it, with a tariff of a
// free night band, a cheaper evening, rounding per session and blocks beyond the package, two
// networks seen (the plan's hotspot and the home Wi-Fi), and
// saves what the display server shows of it and a margin of the desktop as a PNG:
//   tariff_page_shot OUT.png [PAGE]
// PAGE is the page's index (1, the tariff's, unless given). Run under Xvfb.

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include "tests/qt/shown_plan_dialogs.h"
#include "tests/support/fakes.h"
#include "tests/support/memory_settings.h"
#include "ui/qt/front_end.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tariff_page_shot OUT.png [PAGE]\n");
    return 2;
  }
  const int page = argc > 2 ? std::atoi(argv[2]) : 1;
  QApplication app(argc, argv);
  using ombrisk::testing::Row;
  ombrisk::testing::SequencedIfTableQuery table;
  table.SetRows({Row("lo", 0, 0), Row("eth0", 1048576U, 524288U)});
  ombrisk::testing::MemorySettingsBackend memory;
  memory.Set("Vellicor", "Config", "interf1", "1");
  memory.Set("Vellicor", "Config", "text1.text", "2");
  memory.Set("Vellicor", "Config", "text2.text", "2");
  memory.Set("Vellicor", "Plan", "Fee", "300");
  memory.Set("Vellicor", "Plan", "IncludedMB", "5120");
  const char* tariff[][2] = {
      {"Band1Start", "01:00"},  {"Band1End", "08:00"},      {"Band1In", "0"},
      {"Band1Out", "0"},        {"Band1Package", "0"},      {"Band2Start", "19:00"},
      {"Band2End", "23:00"},    {"Band2In", "1.5"},         {"Band2Out", "1.5"},
      {"Band2Package", "1"},    {"RoundKB", "100"},         {"RoundPer", "session"},
      {"FirstRoundKB", "1024"}, {"AfterPackage", "blocks"}, {"BlockMB", "500"},
      {"BlockPrice", "150"},    {"BlockMax", "5"},          {"AfterBlocks", "permb"},
  };
  for (const auto& [key, value] : tariff) memory.Set("Vellicor", "Tariff", key, value);
  // The plan's page lists the networks seen, the phone's hotspot the plan's.
  memory.Set("Vellicor", "Plan", "Networks", "sim-uuid");
  memory.Set("Vellicor", "Networks", "Seen",
             "sim-uuid;%D0%A2%D0%B5%D0%BB%D0%B5%D1%84%D0%BE%D0%BD;yes;2026-12-12|"
             "home-uuid;%D0%94%D0%BE%D0%BC;no;2026-12-10");
  ombrisk::SettingsStore store{memory};
  ombrisk::testing::FakeLogonStart logon;
  ombrisk::testing::FakeAppFacts facts;
  ombrisk::testing::FakeClock clock;
  ombrisk::FrontEndQt front(ombrisk::PlatformServices{table, store, logon, facts, clock,
                                                      ombrisk::Locale::Russian(), [] {}});
  // The desktop behind the dialog, in the application's palette: a margin of it is in the shot.
  QWidget desktop(nullptr, Qt::FramelessWindowHint);
  desktop.setAutoFillBackground(true);
  desktop.setGeometry(QGuiApplication::primaryScreen()->geometry());
  desktop.show();
  front.Tray().tray_available = [] { return false; };
  front.Start();
  front.Form().mPopPlan_Click();
  QTest::qWait(500);
  const auto shown = ombrisk::testing::ShownPlanDialogs();
  if (shown.size() != 1) {
    std::fprintf(stderr, "tariff_page_shot: the plan's dialog did not open\n");
    return 1;
  }
  ombrisk::PlanDialogQt& dialog = *shown.front();
  if (auto* pages = dialog.findChild<QTabWidget*>(QStringLiteral("pages"))) {
    pages->setCurrentIndex(page);
  }
  dialog.raise();
  dialog.activateWindow();
  QTest::qWait(500);
  constexpr int kMargin = 12;
  const QRect around = dialog.frameGeometry().adjusted(-kMargin, -kMargin, kMargin, kMargin);
  const QPixmap shot =
      dialog.screen()->grabWindow(0, around.x(), around.y(), around.width(), around.height());
  if (!shot.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "tariff_page_shot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
