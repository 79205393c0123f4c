// The Qt tray host's notifications: handed to the desktop's notification service, or shown
// as the icon's balloon when there is none or it refused; the host says how each ended, seen
// (the service took it, the balloon was clicked or stayed its time) or not (replaced, its icon
// gone); and the front end hands that word to the form, which sends the next warning only then.
#include "ui/qt/tray_host.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include <QSystemTrayIcon>
#include <QTest>

#include "persist/settings_store.h"
#include "stats/if_table.h"
#include "tests/support/fake_ledger_file.h"
#include "tests/support/fakes.h"
#include "tests/support/memory_settings.h"
#include "ui/qt/front_end.h"
#include "window/tray_icon.h"

namespace ombrisk {
namespace {

// A tray host whose icon is shown, with the notification service as the test scripts it.
struct ShownTray {
  TrayHostQt tray;
  std::vector<bool> ended;  // each word of the host, in order
  bool has_service = false;
  struct Sent {
    QString text;
    TrayHostQt::ServiceAnswer answer;
  };
  std::vector<Sent> sent;  // the calls on the service

  ShownTray() {
    tray.tray_available = [] { return true; };
    tray.desktop_draws_menu = [] { return false; };
    tray.on_notification_ended = [this](bool seen) { ended.push_back(seen); };
    tray.send_to_service = [this](const QString& /*title*/, const QString& text,
                                  TrayHostQt::ServiceAnswer answer) {
      if (!has_service) return false;
      sent.push_back({text, std::move(answer)});
      return true;
    };
    TrayIcon icon;
    EXPECT_TRUE(tray.Add(icon));
  }
};

using Words = std::vector<bool>;

TEST(TrayHostQtTest, WithoutAnIconNothingIsShown) {
  TrayHostQt tray;
  tray.tray_available = [] { return false; };
  EXPECT_EQ(tray.Notify("Ombrisk", "text"), NotifyResult::kNotShown);
  EXPECT_FALSE(tray.BalloonShown());
}

TEST(TrayHostQtTest, ABalloonIsSeenWhenClickedOrOnceItStayedItsTime) {
  ShownTray t;
  EXPECT_EQ(t.tray.Notify("Ombrisk", "first"), NotifyResult::kShowing);
  EXPECT_TRUE(t.tray.BalloonShown());
  EXPECT_TRUE(t.ended.empty());
  emit t.tray.Icon()->messageClicked();
  EXPECT_EQ(t.ended, Words{true});
  EXPECT_FALSE(t.tray.BalloonShown());
  // a click on nothing of ours says nothing
  emit t.tray.Icon()->messageClicked();
  EXPECT_EQ(t.ended, Words{true});

  t.tray.balloon_ms = 20;
  EXPECT_EQ(t.tray.Notify("Ombrisk", "second"), NotifyResult::kShowing);
  EXPECT_TRUE(QTest::qWaitFor([&] { return t.ended.size() == 2; }, 5000));
  EXPECT_EQ(t.ended, (Words{true, true}));
}

TEST(TrayHostQtTest, ABalloonReplacedOrGoneWithItsIconIsNotSeen) {
  ShownTray t;
  t.tray.Notify("Ombrisk", "first");
  t.tray.Notify("Ombrisk", "second");  // takes the first one's place before its time
  EXPECT_EQ(t.ended, Words{false});
  EXPECT_TRUE(t.tray.BalloonShown());
  t.tray.Delete(TrayIcon{});
  EXPECT_EQ(t.ended, (Words{false, false}));
  EXPECT_FALSE(t.tray.BalloonShown());
  EXPECT_EQ(t.tray.Notify("Ombrisk", "third"), NotifyResult::kNotShown);
}

TEST(TrayHostQtTest, TheServicesAnswerSaysWhetherItWasSeen) {
  ShownTray t;
  t.has_service = true;
  EXPECT_EQ(t.tray.Notify("Ombrisk", "first"), NotifyResult::kShowing);
  ASSERT_EQ(t.sent.size(), 1u);
  EXPECT_EQ(t.sent[0].text, QStringLiteral("first"));
  EXPECT_FALSE(t.tray.BalloonShown());
  EXPECT_TRUE(t.ended.empty());
  t.sent[0].answer(true);
  EXPECT_EQ(t.ended, Words{true});

  // Refused by the service: the icon's balloon instead, seen once clicked.
  t.tray.Notify("Ombrisk", "second");
  t.sent[1].answer(false);
  EXPECT_EQ(t.ended, Words{true});
  EXPECT_TRUE(t.tray.BalloonShown());
  emit t.tray.Icon()->messageClicked();
  EXPECT_EQ(t.ended, (Words{true, true}));

  // An answer that comes after another notification was handed over is not that one's.
  t.tray.Notify("Ombrisk", "third");
  t.tray.Notify("Ombrisk", "fourth");
  t.sent[2].answer(true);
  EXPECT_EQ(t.ended.size(), 2u);
  t.sent[3].answer(true);
  EXPECT_EQ(t.ended, (Words{true, true, true}));
}

// The program as a whole: a budget and an allowance passed in one tick give two warnings, and
// the second is handed to the notification service only once the service has taken the first.
TEST(TrayHostQtTest, TheFrontEndSendsTheNextWarningOnlyOnceTheFirstWasSeen) {
  const auto eth0 = [](std::uint32_t received) {
    testing::IfRow row = testing::Row("eth0 card", received, 0);
    row.name = u"eth0";
    return row;
  };
  testing::SequencedIfTableQuery table;
  table.SetRows({eth0(0)});
  testing::MemorySettingsBackend memory;
  memory.Set("Vellicor", "Config", "interf1", "0");
  memory.Set("Vellicor", "Config", "text1.text", "1");
  memory.Set("Vellicor", "Config", "text2.text", "0");
  memory.Set("Vellicor", "Plan", "Budget", "3");
  memory.Set("Vellicor", "Plan", "IncludedMB", "5");
  SettingsStore store{memory};
  testing::FakeLogonStart logon;
  testing::FakeAppFacts facts;
  testing::FakeClock clock;
  testing::FakeLedgerFile ledger_file;
  testing::FakeBootIdentity boot("boot-1");
  FrontEndQt front(PlatformServices{table, store, logon, facts, clock, Locale::English(), [] {},
                                    &ledger_file, &boot});
  front.Tray().tray_available = [] { return true; };
  front.Tray().desktop_draws_menu = [] { return false; };
  std::vector<QString> sent;
  std::vector<TrayHostQt::ServiceAnswer> answers;
  front.Tray().send_to_service = [&](const QString&, const QString& text,
                                     TrayHostQt::ServiceAnswer answer) {
    sent.push_back(text);
    answers.push_back(std::move(answer));
    return true;
  };
  front.Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return front.Form().CurrentInterface() != nullptr; }, 2000));
  // 9 MiB in: 9 MB of the 5 included, the 4 beyond them 4 roubles of 3.
  clock.monotonic_ms += 200;  // the time a link needs to carry them, and more
  table.SetRows({eth0(9 * 1048576)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sent.empty(); }, 3000));
  QTest::qWait(1000);  // five ticks
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].contains(QString::fromUtf8("бюджета"))) << sent[0].toStdString();
  answers[0](true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sent.size() == 2; }, 3000));
  EXPECT_TRUE(sent[1].contains(QString::fromUtf8("включённого трафика"))) << sent[1].toStdString();
  answers[1](true);
  EXPECT_EQ(memory.Read("Vellicor", "Plan", "Warned"),
            "2026-12-01=eth0;budget100@3;budget80@3;included100@5;included80@5");
  front.Form().Unload();
}

}  // namespace
}  // namespace ombrisk
