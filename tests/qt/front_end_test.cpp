// The Qt front end as a user meets it, on the offscreen platform: the widgets the layout table
// describes, the user's actions reaching the form, the form's changes reaching the widgets,
// and the tray and hide paths showing and hiding the window.

#include "ui/qt/front_end.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "persist/logon_start_linux.h"
#include "persist/settings_store.h"
#include "stats/if_table.h"
#include "tests/qt/shown_plan_dialogs.h"
#include "tests/support/fake_ledger_file.h"
#include "tests/support/fakes.h"
#include "tests/support/memory_settings.h"
#include "ui/qt/plan_dialog.h"
#include "ui/qt/program_icon.h"
#include "ui/qt/qt_text.h"
#include "window/layout.h"

namespace ombrisk {
namespace {

using testing::Row;

// Collects the links the desktop is asked to open, in place of the user's browser.
class LinkCatcher : public QObject {
  Q_OBJECT

 public:
  std::vector<QUrl> urls;

 public slots:
  void Open(const QUrl& url) { urls.push_back(url); }
};

// One front end over fakes: a table of three interfaces, settings in memory, a notification
// area that exists unless a test says otherwise.
class FrontEndTest : public ::testing::Test {
 protected:
  FrontEndTest() {
    table.SetRows({Row("lo", 0, 0), Row("eth0", 1048576, 524288), Row("wlan0", 4096, 2048)});
  }

  void Make(LogonStart& logon_start) {
    front = std::make_unique<FrontEndQt>(PlatformServices{table, store, logon_start, facts, clock,
                                                          Locale::English(), [this] { ++quits; }});
    front->Tray().tray_available = [this] { return tray_exists; };
    front->Tray().desktop_draws_menu = [this] { return desktop_draws_menu; };
  }
  void Make() { Make(logon); }
  void Start() {
    if (!front) Make();
    front->Start();
  }

  // Waits until `ticks` more ticks of the display's timer have been handled; false when they
  // did not come within five seconds.
  bool TicksPass(int ticks) {
    int seen = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&front->Timer2(), &QTimer::timeout, [&seen] { ++seen; });
    const bool passed = QTest::qWaitFor([&] { return seen >= ticks; }, 5000);
    QObject::disconnect(counting);
    return passed;
  }

  std::string Stored(const std::string& section, const std::string& key) {
    return store.ReadSetting("Vellicor", section, key, "<none>");
  }
  template <typename T>
  T* Widget(const char* name) {
    return dynamic_cast<T*>(front->Window().Control(name));
  }
  // The user picks an item of the pop-up menu by its access key once the menu is open.
  void ChooseFromMenu(Qt::Key key) {
    menu_key_ = key;
    QObject::disconnect(&menu_watch_, nullptr, nullptr, nullptr);
    menu_watch_.setInterval(10);
    QObject::connect(&menu_watch_, &QTimer::timeout, [this] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr || !menu->isVisible()) return;
      menu_watch_.stop();
      menu_title_ = menu->title();
      menu_items_.clear();
      for (const QAction* action : menu->actions()) menu_items_.append(action->text());
      QTest::keyClick(menu, menu_key_);
    });
    menu_watch_.start();
  }
  QTimer menu_watch_;
  Qt::Key menu_key_ = Qt::Key_Escape;
  QString menu_title_;
  QStringList menu_items_;

  testing::SequencedIfTableQuery table;
  testing::MemorySettingsBackend memory;
  SettingsStore store{memory};
  testing::FakeLogonStart logon;
  testing::FakeAppFacts facts;
  testing::FakeClock clock;
  bool tray_exists = true;
  bool desktop_draws_menu = false;
  int quits = 0;
  std::unique_ptr<FrontEndQt> front;
};

// A program that starts hidden in the tray makes no controls (a line edit alone loads the fonts)
// until the window is first shown; then every control shows the form's state as it is by then,
// and a caption that changed while hidden is measured when the window shows again.
TEST_F(FrontEndTest, AWindowThatStartsHiddenMakesItsControlsWhenFirstShown) {
  memory.Set("Vellicor", "Config", "interf1", "1");
  memory.Set("Vellicor", "Config", "text1.text", "2");
  table.SetRows({Row("lo", 0, 0), Row("eth0", 4096, 0), Row("wlan0", 4096, 2048)});
  Start();
  FormWindow& window = front->Window();
  ASSERT_FALSE(window.isVisible());
  EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());
  front->Form().Timer2_Timer();
  EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());

  const auto fits = [](const QLabel* label) {
    return label->width() >= QFontMetrics(label->font()).horizontalAdvance(label->text());
  };
  front->Form().mPopRestore_Click();
  ASSERT_TRUE(window.isVisible());
  auto* received = Widget<QLabel>("Label3");
  auto* price = Widget<QLineEdit>("Text1");
  auto* chooser = Widget<QComboBox>("Combo1");
  ASSERT_TRUE(received != nullptr && price != nullptr && chooser != nullptr);
  EXPECT_TRUE(received->isVisible());
  EXPECT_EQ(received->text(), QString::fromUtf8("Принято: 4. Кб."));
  EXPECT_TRUE(fits(received));
  EXPECT_EQ(price->text(), QStringLiteral("2"));
  EXPECT_EQ(chooser->count(), 3);
  EXPECT_EQ(chooser->currentIndex(), 1);

  front->Form().cmdHide_Click();
  ASSERT_FALSE(window.isVisible());
  table.SetRows({Row("lo", 0, 0), Row("eth0", 1048576, 0), Row("wlan0", 4096, 2048)});
  front->Form().Timer2_Timer();
  EXPECT_EQ(received->text(), QString::fromUtf8("Принято: 1024. Кб."));  // longer than it was
  front->Form().mPopRestore_Click();
  EXPECT_TRUE(fits(received));
}

// Whether the widget is of the class a control of that kind is built as.
bool MadeAs(layout::Kind kind, QWidget* widget) {
  switch (kind) {
    case layout::Kind::kLabel:
      return qobject_cast<QLabel*>(widget) != nullptr;
    case layout::Kind::kTextBox:
      return qobject_cast<QLineEdit*>(widget) != nullptr;
    case layout::Kind::kComboBox:
      return qobject_cast<QComboBox*>(widget) != nullptr;
    case layout::Kind::kButton:
      return qobject_cast<QPushButton*>(widget) != nullptr;
    case layout::Kind::kCheckBox:
      return qobject_cast<QCheckBox*>(widget) != nullptr;
    case layout::Kind::kLine: {
      const auto* frame = qobject_cast<QFrame*>(widget);
      return frame != nullptr && frame->frameShape() == QFrame::HLine;
    }
  }
  return false;
}

// Where each control of the layout table stands: the right kind of widget, at its twips in
// pixels (the conversion itself is checked in the core), in the table's tab order.
TEST_F(FrontEndTest, WindowIsBuiltFromTheLayout) {
  Make();
  FormWindow& window = front->Window();
  ASSERT_EQ(window.logicalDpiX(), 96);
  ASSERT_EQ(window.logicalDpiY(), 96);
  const auto px = [](int twips) { return layout::TwipsToPixels(twips, 96); };

  EXPECT_EQ(window.size(), QSize(295, 160));  // 4425 x 2400 twips, 15 twips to the pixel
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

  window.ShowWindow();  // labels that size themselves do so once shown
  for (const layout::Control& spec : layout::Controls()) {
    SCOPED_TRACE(std::string(spec.name));
    QWidget* widget = window.Control(spec.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), &window);
    EXPECT_EQ(widget->objectName(), ToQString(spec.name));

    EXPECT_TRUE(MadeAs(spec.kind, widget)) << widget->metaObject()->className();
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      EXPECT_TRUE(combo->isEditable());
      EXPECT_EQ(combo->count(), 0);  // until the form fills it
    }
    // No button reacts to Enter.
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      EXPECT_FALSE(button->autoDefault() || button->isDefault());
    }

    const QPoint corner(px(spec.rect.left), px(spec.rect.top));
    if (spec.auto_size) {
      // Sized to its caption: only the corner is fixed; the whole caption fits, on one line.
      const auto* label = qobject_cast<QLabel*>(widget);
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->pos(), corner);
      const QFontMetrics metrics(label->font());
      EXPECT_GE(label->width(), metrics.horizontalAdvance(label->text()));
      EXPECT_GE(widget->height(), metrics.height());
      EXPECT_LT(widget->height(), 2 * metrics.height());
    } else if (spec.kind == layout::Kind::kLine) {
      EXPECT_EQ(widget->geometry(), QRect(corner, QSize(px(spec.rect.width), 1)));
    } else {
      EXPECT_EQ(widget->geometry(),
                QRect(corner, QSize(px(spec.rect.width), px(spec.rect.height))));
    }

    // Labels and the line take no focus; everything else does.
    const bool takes_focus = spec.kind != layout::Kind::kLabel && spec.kind != layout::Kind::kLine;
    EXPECT_EQ(widget->focusPolicy() != Qt::NoFocus, takes_focus);
  }

  // The focus goes round the controls in the table's order.
  const auto order = layout::TabOrder();
  ASSERT_FALSE(order.empty());
  std::vector<QString> expected;
  for (std::string_view name : order) expected.push_back(ToQString(name));
  std::vector<QString> seen;
  QWidget* at = window.Control(order.front());
  ASSERT_NE(at, nullptr);
  for (std::size_t i = 0; i < order.size(); ++i) {
    seen.push_back(at->objectName());
    do {
      at = at->nextInFocusChain();
    } while (at->focusPolicy() == Qt::NoFocus || at->parentWidget() != &window);
  }
  EXPECT_EQ(seen, expected);
}

// How the window looks, control by control, as the user sees it: captions, fonts, colours and
// alignment, the values themselves.
struct Look {
  const char* name;
  const char* caption;  // as the control shows it before the first refresh
  const char* family;
  double points;
  bool bold;
  std::optional<QColor> color;         // none: the window's own
  std::optional<Qt::Alignment> align;  // labels and text boxes
  bool wraps = false;                  // labels
  bool frameless = false;              // text boxes
};

constexpr const char* kArial = "Arial";
constexpr const char* kTahoma = "Tahoma";
const QColor kPurple(128, 0, 128);
const QColor kNavy(0, 0, 128);

TEST_F(FrontEndTest, EachControlLooksAsDrawn) {
  Make();
  FormWindow& window = front->Window();
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Tarvelin ® by Mossery"));

  // Controls without a font of their own have the dialog font, Arial 8.
  const std::vector<Look> looks{
      {"Combo1", "Выберете интерфейс", kArial, 8, false, {}, {}},
      {"Label3", "Принято:", kArial, 8.25, true, {}, Qt::AlignLeft},
      {"Command1", "Обновить", kArial, 8, false, {}, {}},
      {"cmdHide", "Скрыть", kArial, 8, false, {}, {}},
      {"Label4", "Отправлено:", kArial, 8.25, true, {}, Qt::AlignLeft},
      {"Label8", "Цена 1 Мб. входяших данных (руб)", kArial, 8, false, {}, Qt::AlignLeft},
      {"Text1", "0.0", kArial, 8, false, {}, Qt::AlignHCenter, false, true},
      {"Label7", "Цена 1 Мб. переданных данных (руб)", kArial, 8, false, {}, Qt::AlignHCenter},
      {"Text2", "0.0", kArial, 8, false, {}, Qt::AlignHCenter, false, true},
      {"Line2", "", kArial, 8, false, {}, {}},
      {"Check_autoStart", "Автозагрузка", kArial, 8, false, {}, {}},
      {"lblMoney1(0)", "Стоимость за сессию: 0 руб.", kTahoma, 9.75, true, kPurple,
       Qt::AlignHCenter, true},
      {"Label1(0)", "Сайт бесплатно: ", kArial, 8, false, kNavy, Qt::AlignLeft},
      {"Label1(1)", "www.vellicor.ru", kArial, 8, false, kNavy, Qt::AlignLeft},
  };
  for (const layout::Control& spec : layout::Controls()) {
    EXPECT_TRUE(std::any_of(looks.begin(), looks.end(),
                            [&](const Look& look) { return look.name == spec.name; }))
        << spec.name << " has no look here";
  }

  // The window's own colour, which the controls without one of their own show.
  const QColor window_text = window.palette().color(QPalette::WindowText);
  ASSERT_NE(window_text, kPurple);
  ASSERT_NE(window_text, kNavy);
  for (const Look& look : looks) {
    SCOPED_TRACE(look.name);
    QWidget* widget = window.Control(look.name);
    ASSERT_NE(widget, nullptr);

    QString text;
    std::optional<Qt::Alignment> align;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      text = label->text();
      align = label->alignment() & Qt::AlignHorizontal_Mask;
      EXPECT_EQ(label->wordWrap(), look.wraps);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      text = edit->text();
      align = edit->alignment() & Qt::AlignHorizontal_Mask;
      EXPECT_EQ(edit->hasFrame(), !look.frameless);
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) text = combo->currentText();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
    EXPECT_EQ(text, QString::fromUtf8(look.caption));
    EXPECT_EQ(align, look.align);

    const QFont font = widget->font();
    EXPECT_EQ(font.family(), QString::fromUtf8(look.family));
    EXPECT_DOUBLE_EQ(font.pointSizeF(), look.points);
    EXPECT_EQ(font.bold(), look.bold);
    EXPECT_EQ(widget->palette().color(QPalette::WindowText), look.color.value_or(window_text));
  }
}

TEST_F(FrontEndTest, StartUpMirrorsTheFormIntoTheWidgets) {
  memory.Set("Vellicor", "Config", "interf1", "2");
  memory.Set("Vellicor", "Config", "text1.text", "1,5");
  memory.Set("Vellicor", "Config", "AutoStart", "0");
  Start();

  auto* combo = Widget<QComboBox>("Combo1");
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(0), "lo");
  EXPECT_EQ(combo->itemText(1), "eth0");
  EXPECT_EQ(combo->itemText(2), "wlan0");
  EXPECT_EQ(combo->currentIndex(), 2);
  EXPECT_EQ(combo->currentText(), "wlan0");
  EXPECT_EQ(Widget<QLineEdit>("Text1")->text(), "1,5");
  EXPECT_EQ(Widget<QLineEdit>("Text2")->text(), "0.0");
  EXPECT_FALSE(Widget<QCheckBox>("Check_autoStart")->isChecked());
  // Five refreshes a second.
  EXPECT_EQ(front->Timer2().interval(), 200);
  EXPECT_TRUE(front->Timer2().isActive());
}

TEST_F(FrontEndTest, UserPickInTheChooserStoresTheIndex) {
  Start();
  auto* combo = Widget<QComboBox>("Combo1");
  ASSERT_EQ(front->Form().Combo1.ListIndex(), 0);
  ASSERT_EQ(Stored("Config", "interf1"), "0");

  // The arrow key is a choice by the user, as a pick from the list is.
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(front->Form().Combo1.ListIndex(), 1);
  EXPECT_EQ(front->Form().Combo1.Text(), "eth0");
  EXPECT_EQ(Stored("Config", "interf1"), "1");
  EXPECT_EQ(combo->currentText(), "eth0");

  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(Stored("Config", "interf1"), "2");

  // A change made by the form is mirrored, and is not taken for a user's choice.
  const auto writes = memory.writes.size();
  front->Form().Combo1.SetListIndex(0);
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(combo->currentText(), "lo");
  EXPECT_EQ(memory.writes.size(), writes + 1);  // the one write of Combo1_Click
}

TEST_F(FrontEndTest, TypingInTheChooserLeavesNoSelection) {
  Start();
  auto* combo = Widget<QComboBox>("Combo1");
  QLineEdit* edit = combo->lineEdit();
  ASSERT_EQ(front->Form().Combo1.ListIndex(), 0);
  const auto writes = memory.writes.size();

  edit->setFocus();
  edit->end(false);
  QTest::keyClicks(edit, "x1");
  // Cyrillic arrives as key events carrying their text.
  for (const char* letter : {"ж", "я"}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(letter));
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier,
                      QString::fromUtf8(letter));
    QApplication::sendEvent(edit, &release);
  }

  EXPECT_EQ(front->Form().Combo1.ListIndex(), -1);
  EXPECT_EQ(front->Form().Combo1.Text(), "lox1жя");
  EXPECT_EQ(edit->text(), QString::fromUtf8("lox1жя"));
  EXPECT_EQ(edit->cursorPosition(), 6);
  EXPECT_EQ(memory.writes.size(), writes);  // no Click, nothing stored

  // The display stops: nothing is chosen, so the next ticks leave the captions alone.
  const QString cost = Widget<QLabel>("lblMoney1(0)")->text();
  for (int tick = 1; tick <= 3; ++tick) {
    ASSERT_TRUE(TicksPass(1)) << "no tick " << tick;
    EXPECT_EQ(Widget<QLabel>("lblMoney1(0)")->text(), cost) << "after tick " << tick;
  }
}

TEST_F(FrontEndTest, EditedPriceChangesTheCostOnTheNextTick) {
  memory.Set("Vellicor", "Config", "interf1", "1");  // eth0: 1 MB in, 0.5 MB out
  Start();
  auto* money = Widget<QLabel>("lblMoney1(0)");
  ASSERT_TRUE(QTest::qWaitFor([&] { return front->Form().CurrentInterface() != nullptr; }, 2000));
  EXPECT_EQ(money->text(), QString::fromUtf8("Стоимость за сессию: 0. руб."));

  for (const auto& [name, price] : {std::pair{"Text1", "2"}, std::pair{"Text2", "3"}}) {
    QLineEdit* edit = Widget<QLineEdit>(name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, price);
  }
  // The prices are stored by the first tick half a second after the last key.
  EXPECT_EQ(front->Form().Text1.Text(), "2");
  clock.monotonic_ms += 500;
  EXPECT_TRUE(QTest::qWaitFor([&] { return Stored("Config", "text2.text") == "3"; }, 2000));
  EXPECT_EQ(Stored("Config", "text1.text"), "2");

  // 1 MB at 2 roubles plus 0.5 MB at 3 roubles.
  const QString expected = QString::fromUtf8("Стоимость за сессию: 3.5 руб.");
  EXPECT_TRUE(QTest::qWaitFor([&] { return money->text() == expected; }, 2000))
      << money->text().toStdString();
  ASSERT_NE(front->Tray().Icon(), nullptr);
  EXPECT_EQ(front->Tray().Icon()->toolTip(), QString::fromUtf8("3.5 руб."));
}

TEST_F(FrontEndTest, APriceIsStoredWhenTheFocusLeavesItsBox) {
  Start();
  FormWindow& window = front->Window();
  front->Form().mPopRestore_Click();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  // The clock stands still: only the focus leaving a box stores its price.
  for (const auto& [name, key, next] :
       {std::tuple{"Text1", "text1.text", "Text2"}, std::tuple{"Text2", "text2.text", "Combo1"}}) {
    SCOPED_TRACE(name);
    QLineEdit* edit = Widget<QLineEdit>(name);
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    edit->selectAll();
    QTest::keyClicks(edit, "4,5");
    for (int tick = 1; tick <= 2; ++tick) {
      ASSERT_TRUE(TicksPass(1)) << "no tick " << tick;
      EXPECT_EQ(Stored("Config", key), "<none>") << "after tick " << tick;
    }
    front->Window().Control(next)->setFocus();
    EXPECT_EQ(Stored("Config", key), "4,5");
  }
}

TEST_F(FrontEndTest, CheckBoxWritesAndDeletesTheAutostartEntry) {
  QTemporaryDir config;
  ASSERT_TRUE(config.isValid());
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  LogonStartLinux autostart;
  Make(autostart);
  const std::string entry = config.path().toStdString() + "/autostart/Ombrisk.desktop";
  const auto exists = [&entry] { return std::ifstream(entry).good(); };

  Start();  // no AutoStart stored: on
  auto* check = Widget<QCheckBox>("Check_autoStart");
  EXPECT_TRUE(check->isChecked());
  ASSERT_TRUE(exists());
  std::stringstream text;
  text << std::ifstream(entry).rdbuf();
  EXPECT_NE(text.str().find("\nExec=\"/opt/Ombrisk/bin/ombrisk\"\n"), std::string::npos);
  EXPECT_EQ(Stored("Config", "AutoStart"), "1");

  QTest::mouseClick(check, Qt::LeftButton);
  EXPECT_FALSE(check->isChecked());
  EXPECT_EQ(front->Form().Check_autoStart.GetValue(), CheckBox::kUnchecked);
  EXPECT_FALSE(exists());
  EXPECT_EQ(Stored("Config", "AutoStart"), "0");

  QTest::mouseClick(check, Qt::LeftButton);
  EXPECT_TRUE(check->isChecked());
  EXPECT_TRUE(exists());
  EXPECT_EQ(Stored("Config", "AutoStart"), "1");

  front.reset();
  if (saved.isNull()) {
    qunsetenv("XDG_CONFIG_HOME");
  } else {
    qputenv("XDG_CONFIG_HOME", saved);
  }
}

// A StatusNotifierItem host draws the menu from what the icon publishes: the same items;
// the host's choice runs the item's handler, its close refreshes, and a right click the host
// passes on opens no second menu. An XEmbed tray gets no published menu.
TEST_F(FrontEndTest, TheIconPublishesItsMenuWhereTheDesktopDrawsIt) {
  desktop_draws_menu = true;
  Start();
  FormWindow& window = front->Window();
  QMenu* menu = front->Tray().PublishedMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), "&SysTray");
  QStringList items;
  for (const QAction* action : menu->actions()) items.append(action->text());
  ASSERT_EQ(items, (QStringList{"&Restore", "&Plan...", "&Exit"}));

  ChooseFromMenu(Qt::Key_Escape);
  emit front->Tray().Icon()->activated(QSystemTrayIcon::Context);
  // Looked for again and again over a third of a second: no pop-up menu at any look.
  EXPECT_FALSE(QTest::qWaitFor(
      [&] { return !menu_title_.isEmpty() || QApplication::activePopupWidget() != nullptr; }, 300))
      << "a pop-up menu opened beside the desktop's";
  menu_watch_.stop();

  EXPECT_FALSE(window.isVisible());
  int snapshots = table.snapshots;
  menu->actions().at(0)->trigger();
  EXPECT_TRUE(window.isVisible());
  emit menu->aboutToHide();
  EXPECT_GT(table.snapshots, snapshots);
  EXPECT_EQ(quits, 0);

  // Closed without a choice: the refresh alone, the window as it was.
  window.hide();
  snapshots = table.snapshots;
  emit menu->aboutToHide();
  EXPECT_FALSE(window.isVisible());
  EXPECT_GT(table.snapshots, snapshots);

  menu->actions().at(2)->trigger();
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(Stored("Config", "text1.text"), "0.0");
  emit menu->aboutToHide();  // the host's close after the exit changes nothing
  EXPECT_EQ(quits, 1);
}

// The icon carries a rendering for each size a desktop asks for, so none is a scaled copy of
// another; the tray icon and the window use it (each its own: the application's icon would go
// to the tray icon's unseen window as well, in every size).
TEST_F(FrontEndTest, TheProgramIconHasEverySize) {
  const QIcon icon = ProgramIcon();
  QList<int> sizes;
  for (const QSize& size : icon.availableSizes()) {
    EXPECT_EQ(size.width(), size.height());
    sizes.append(size.width());
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (QList<int>{16, 22, 24, 32, 48, 64, 128, 256}));
  EXPECT_EQ(icon.pixmap(22, 22).size(), QSize(22, 22));
  // A size the build renders is that rendering itself; one between two is the larger made
  // smaller.
  const auto pixels = [](const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  };
  EXPECT_EQ(pixels(icon.pixmap(22, 22)),
            pixels(QPixmap(QStringLiteral(":/ombrisk/icons/ombrisk-22.png"))));
  EXPECT_EQ(pixels(icon.pixmap(40, 40)),
            pixels(QPixmap(QStringLiteral(":/ombrisk/icons/ombrisk-48.png"))
                       .scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  Start();
  EXPECT_EQ(front->Tray().Icon()->icon().availableSizes().size(), sizes.size());
  EXPECT_EQ(front->Window().windowIcon().cacheKey(), icon.cacheKey());
  EXPECT_TRUE(QApplication::windowIcon().isNull());
}

TEST_F(FrontEndTest, AnXEmbedTrayGetsNoPublishedMenu) {
  Start();
  ASSERT_NE(front->Tray().Icon(), nullptr);
  EXPECT_EQ(front->Tray().PublishedMenu(), nullptr);
}

TEST_F(FrontEndTest, HideAndTheTrayIconShowAndHideTheWindow) {
  Start();
  FormWindow& window = front->Window();
  QSystemTrayIcon* icon = front->Tray().Icon();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->toolTip(), "Vellicor");
  EXPECT_FALSE(window.isVisible());

  emit icon->activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.isMinimized());

  // Hidden, the window is not held minimised: leaving that state later would map it.
  QTest::mouseClick(Widget<QPushButton>("cmdHide"), Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);

  emit icon->activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);

  window.hide();
  // Neither the middle button nor a mere pointer over the icon shows the window.
  emit icon->activated(QSystemTrayIcon::MiddleClick);
  EXPECT_FALSE(window.isVisible());

  // A right click opens the pop-up menu; "&Restore" shows the window.
  ChooseFromMenu(Qt::Key_R);
  emit icon->activated(QSystemTrayIcon::Context);
  EXPECT_EQ(menu_title_, "&SysTray");
  EXPECT_EQ(menu_items_, (QStringList{"&Restore", "&Plan...", "&Exit"}));
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(quits, 0);

  // Dismissed without a choice: the window stays as it is, the list is rebuilt.
  const int snapshots = table.snapshots;
  ChooseFromMenu(Qt::Key_Escape);
  emit icon->activated(QSystemTrayIcon::Context);
  EXPECT_TRUE(window.isVisible());
  EXPECT_GT(table.snapshots, snapshots);
  EXPECT_EQ(quits, 0);

  // The right button dragged over the window opens the same menu; "&Exit" unloads the form.
  front->Form().Text1.SetText("7");
  ChooseFromMenu(Qt::Key_E);
  QMouseEvent drag(QEvent::MouseMove, QPointF(150, 150), QPointF(150, 150), Qt::NoButton,
                   Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drag);
  EXPECT_TRUE(front->Form().Unloaded());
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(front->Tray().Icon(), nullptr);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(Stored("Config", "text1.text"), "7");
}

TEST_F(FrontEndTest, ClosingTheWindowUnloadsOnce) {
  Start();
  front->Window().ShowWindow();
  front->Form().Text2.SetText("4");
  EXPECT_TRUE(front->Window().close());
  EXPECT_TRUE(front->Form().Unloaded());
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(front->Tray().Icon(), nullptr);
  EXPECT_EQ(Stored("Config", "text2.text"), "4");
  front->Form().Unload();
  EXPECT_EQ(quits, 1);
}

// A session save, or a logout that is later cancelled, asks for the data: what the end would
// store is stored, and the program goes on with its window, its icon and its ticks.
TEST_F(FrontEndTest, SessionSaveStoresTheSettingsAndGoesOn) {
  memory.Set("Vellicor", "Config", "interf1", "1");
  Start();
  front->Window().ShowWindow();
  // Set by the form, not typed: nothing has stored them yet.
  front->Form().Text1.SetText("2,5");
  front->Form().Text2.SetText("4");
  memory.Set("Vellicor", "Config", "interf1", "stale");
  ASSERT_EQ(Stored("Config", "text1.text"), "<none>");

  front->CommitData();
  EXPECT_FALSE(front->Form().Unloaded());
  EXPECT_EQ(quits, 0);
  EXPECT_NE(front->Tray().Icon(), nullptr);
  EXPECT_TRUE(front->Window().isVisible());
  EXPECT_TRUE(front->Timer2().isActive());
  EXPECT_EQ(Stored("Config", "text1.text"), "2,5");
  EXPECT_EQ(Stored("Config", "text2.text"), "4");
  EXPECT_EQ(Stored("Config", "interf1"), "1");

  // The session's real end still unloads, once.
  front->Form().Text2.SetText("6");
  front->Form().Unload();
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(Stored("Config", "text2.text"), "6");
  front->CommitData();
  EXPECT_EQ(quits, 1);
}

// The ledger's file, its replacements journalled with the settings' writes.
class JournalingLedgerFile : public testing::FakeLedgerFile {
 public:
  explicit JournalingLedgerFile(testing::Journal* journal) : journal_(journal) {}
  LedgerWrite Replace(const std::string& text) override {
    journal_->push_back("Ledger.Replace");
    return FakeLedgerFile::Replace(text);
  }

 private:
  testing::Journal* journal_;
};

// A logout may end the program at any moment after the session manager's request: the ledger's
// last counts are written before the settings, whose store may keep the session waiting.
TEST_F(FrontEndTest, ASessionSaveWritesTheLedgerBeforeTheSettings) {
  memory.Set("Vellicor", "Config", "interf1", "1");
  testing::Journal journal;
  testing::JournalingSettingsBackend journalled{memory, &journal};
  SettingsStore journalled_store{journalled};
  JournalingLedgerFile ledger_file(&journal);
  testing::FakeBootIdentity boot("boot-1");
  front = std::make_unique<FrontEndQt>(PlatformServices{table, journalled_store, logon, facts,
                                                        clock, Locale::English(),
                                                        [this] { ++quits; }, &ledger_file, &boot});
  front->Tray().tray_available = [this] { return tray_exists; };
  front->Start();
  auto* received = dynamic_cast<QLabel*>(front->Window().Control("Label3"));
  ASSERT_NE(received, nullptr);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return received->text() == QString::fromUtf8("Принято: 1024. Кб."); }, 2000));
  // 2 MiB more in: the ledger has counts the minute has not written yet.
  table.SetRows({Row("lo", 0, 0), Row("eth0", 3145728, 524288), Row("wlan0", 4096, 2048)});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return received->text() == QString::fromUtf8("Принято: 3. Мб."); }, 2000));
  front->Timer2().stop();
  ASSERT_EQ(ledger_file.replaces, 0);
  journal.clear();

  front->CommitData();
  EXPECT_EQ(journal,
            (testing::Journal{"Ledger.Replace", "Write:Config/interf1=1",
                              "Write:Config/text1.text=0.0", "Write:Config/text1.separator=.",
                              "Write:Config/text2.text=0.0", "Write:Config/text2.separator=."}));
  EXPECT_FALSE(front->Form().Unloaded());
  EXPECT_EQ(quits, 0);
}

// A point of the window's client area that no control covers.
std::optional<QPoint> EmptyClientPoint(const QWidget& window) {
  for (int y = 2; y < window.height(); y += 4) {
    for (int x = 2; x < window.width(); x += 4) {
      if (window.childAt(x, y) == nullptr) return QPoint(x, y);
    }
  }
  return std::nullopt;
}

// A drag with the right button over a windowed control is the control's: only the client area
// outside the controls opens the pop-up menu.
TEST_F(FrontEndTest, RightDragOverAControlOpensNoMenu) {
  Start();
  FormWindow& window = front->Window();
  window.ShowWindow();
  const auto menu_opens = [this](QWidget* target, QPoint at) {
    menu_title_.clear();
    ChooseFromMenu(Qt::Key_Escape);
    QMouseEvent drag(QEvent::MouseMove, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drag);
    menu_watch_.stop();
    return !menu_title_.isEmpty();
  };
  // Over the control's middle, its right end (the combo's arrow is the combo itself, its text
  // its line edit) and the innermost widget at its middle: how many drags opened the menu.
  const auto menus_over = [&](QWidget* control) {
    const QPoint centre = control->geometry().center();
    QWidget* inner = window.childAt(centre);
    return static_cast<int>(menu_opens(control, control->rect().center())) +
           static_cast<int>(menu_opens(control, {control->width() - 3, control->height() / 2})) +
           static_cast<int>(menu_opens(inner, inner->mapFrom(&window, centre)));
  };

  const int before = table.snapshots;
  for (const char* name : {"Command1", "cmdHide", "Check_autoStart", "Combo1"}) {
    QWidget* control = window.Control(name);
    ASSERT_NE(control, nullptr) << name;
    EXPECT_EQ(menus_over(control), 0) << name;
  }
  EXPECT_EQ(table.snapshots, before);

  const std::optional<QPoint> empty = EmptyClientPoint(window);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(menu_opens(&window, *empty));
  EXPECT_EQ(menu_title_, "&SysTray");
  EXPECT_GT(table.snapshots, before);
  EXPECT_EQ(quits, 0);
}

TEST_F(FrontEndTest, WithoutATrayTheWindowStaysShownUntilOneAppears) {
  tray_exists = false;
  Start();
  FormWindow& window = front->Window();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(front->Tray().Icon(), nullptr);
  EXPECT_TRUE(front->Tray().Watching());

  // Hide does not hide into nothing.
  QTest::mouseClick(Widget<QPushButton>("cmdHide"), Qt::LeftButton);
  EXPECT_TRUE(window.isVisible());

  tray_exists = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return front->Tray().Icon() != nullptr; }, 3000));
  EXPECT_FALSE(front->Tray().Watching());
  EXPECT_TRUE(front->Form().TrayIconShown());
  QTest::mouseClick(Widget<QPushButton>("cmdHide"), Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(FrontEndTest, LinkLabelsOpenTheMakersSite) {
  LinkCatcher catcher;
  QDesktopServices::setUrlHandler("http", &catcher, "Open");
  Start();
  QTest::mouseClick(Widget<QLabel>("Label1(0)"), Qt::LeftButton);
  QTest::mouseClick(Widget<QLabel>("Label1(1)"), Qt::LeftButton);
  QTest::mouseClick(Widget<QLabel>("Label3"), Qt::LeftButton);  // no link here
  QDesktopServices::unsetUrlHandler("http");
  EXPECT_EQ(catcher.urls,
            (std::vector<QUrl>{QUrl("http://www.vellicor.ru"), QUrl("http://www.vellicor.ru")}));
}

// A table that stops answering while the program runs: every read reports "not supported".
class TableThatGoesAway : public IfTableQuery {
 public:
  testing::SequencedIfTableQuery rows;
  bool gone = false;

  std::uint32_t GetIfTable(std::uint8_t* buffer, std::uint32_t* size, bool sort) override {
    return gone ? if_table::kErrorNotSupported : rows.GetIfTable(buffer, size, sort);
  }
  std::string DecodeDescription(std::string_view bytes) const override {
    return rows.DecodeDescription(bytes);
  }
};

// Visible message boxes, in no particular order.
std::vector<QMessageBox*> OpenBoxes() {
  std::vector<QMessageBox*> open;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box != nullptr && box->isVisible()) open.push_back(box);
  }
  return open;
}

// A message box or the pop-up menu runs a nested event loop inside a handler. What arrives
// there from the timer or the tray is dropped: one box at a time however long the user leaves
// it open, no refresh and no second handler inside the first. Once the box is closed the
// events are handled again.
TEST(QtFrontEndModalTest, TicksAndTrayClicksWhileABoxIsOpenAreDropped) {
  TableThatGoesAway table;
  table.rows.SetRows({testing::Row("lo", 0, 0), testing::Row("eth0", 1048576, 524288)});
  testing::MemorySettingsBackend memory;
  memory.Set("Vellicor", "Config", "interf1", "1");
  SettingsStore store{memory};
  testing::FakeLogonStart logon;
  testing::FakeAppFacts facts;
  testing::FakeClock clock;
  FrontEndQt front(PlatformServices{table, store, logon, facts, clock, Locale::English(), [] {}});
  front.Tray().tray_available = [] { return true; };
  front.Start();
  QSystemTrayIcon* icon = front.Tray().Icon();
  ASSERT_NE(icon, nullptr);
  auto* received = dynamic_cast<QLabel*>(front.Window().Control("Label3"));
  ASSERT_NE(received, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return front.Form().CurrentInterface() != nullptr; }, 2000));
  const QString last = received->text();
  ASSERT_EQ(last, QString::fromUtf8("Принято: 1024. Кб."));  // 1048576 bytes: still kilobytes
  ASSERT_FALSE(front.Window().isVisible());

  // The next tick's read fails and opens the box. While it is open the user clicks the icon
  // (which would restore the window and read the list again), and eight ticks' time goes by;
  // then the table comes back and the box is closed.
  int most_open = 0;
  bool clicked = false;
  bool shown_under_box = false;
  QStringList texts;
  QElapsedTimer since;
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const std::vector<QMessageBox*> open = OpenBoxes();
    most_open = std::max(most_open, static_cast<int>(open.size()));
    shown_under_box = shown_under_box || (!open.empty() && front.Window().isVisible());
    for (QMessageBox* box : open) {
      const QString seen = box->windowTitle() + ": " + box->text();
      if (!texts.contains(seen)) texts.append(seen);
    }
    if (!open.empty() && !clicked) {
      clicked = true;
      // From an event of its own, as a click on the icon comes.
      QTimer::singleShot(0, icon, [icon] { emit icon->activated(QSystemTrayIcon::Trigger); });
    }
    if (since.elapsed() < 1600) return;
    watch.stop();
    table.gone = false;
    for (QMessageBox* box : open) box->button(QMessageBox::Ok)->click();
  });
  since.start();
  watch.start();
  table.gone = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !watch.isActive(); }, 10000));
  QTest::qWait(100);

  EXPECT_TRUE(clicked);
  EXPECT_EQ(most_open, 1);
  EXPECT_EQ(texts, QStringList{"Ombrisk: IP Helper is not supported by this system."});
  EXPECT_FALSE(shown_under_box);
  EXPECT_EQ(received->text(), last);
  EXPECT_TRUE(OpenBoxes().empty());

  // The box closed, a click on the icon restores the window again.
  emit icon->activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(front.Window().isVisible());
}

TEST_F(FrontEndTest, NoTickRefreshesWhileThePopUpMenuIsOpen) {
  memory.Set("Vellicor", "Config", "interf1", "1");
  Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return front->Form().CurrentInterface() != nullptr; }, 2000));
  QSystemTrayIcon* icon = front->Tray().Icon();
  ASSERT_NE(icon, nullptr);

  // The menu stays open for eight ticks' time, then the user dismisses it.
  int at_open = -1;
  int at_close = -1;
  QElapsedTimer since;
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || !menu->isVisible()) return;
    if (at_open < 0) {
      at_open = table.snapshots;
      since.start();
    }
    if (since.elapsed() < 1600) return;
    watch.stop();
    at_close = table.snapshots;
    QTest::keyClick(menu, Qt::Key_Escape);
  });
  watch.start();
  emit icon->activated(QSystemTrayIcon::Context);  // returns once the menu has closed

  ASSERT_GE(at_open, 0) << "the menu did not open";
  EXPECT_EQ(at_close, at_open);
  // Closed, the ticks refresh again.
  const int after = table.snapshots;
  EXPECT_TRUE(QTest::qWaitFor([&] { return table.snapshots > after; }, 2000));
}

using testing::ShownPlanDialogs;

// The value of a figure the dialog shows, by its label; empty when it shows no such figure.
QString Figure(const PlanDialogQt& dialog, const char* label) {
  const QWidget* box = dialog.findChild<QWidget*>(QStringLiteral("figures"));
  const auto* form = box == nullptr ? nullptr : qobject_cast<QFormLayout*>(box->layout());
  for (int row = 0; form != nullptr && row < form->rowCount(); ++row) {
    const auto* name = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
    const auto* value = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::FieldRole)->widget());
    if (name != nullptr && value != nullptr && name->text() == QString::fromUtf8(label)) {
      return value->text();
    }
  }
  return {};
}

// With the plan's dialog open the program goes on: the ticks read the table, the captions, the
// tip and the ledger move, the dialog shows the new figures by itself, "&Plan..." again brings
// the same dialog, and "&Exit" closes it and ends the program as ever.
TEST_F(FrontEndTest, ThePlanDialogLeavesTheMeterAndTheTrayRunning) {
  memory.Set("Vellicor", "Config", "interf1", "1");
  memory.Set("Vellicor", "Config", "text1.text", "1");  // a rouble a megabyte in
  testing::FakeLedgerFile ledger_file;
  testing::FakeBootIdentity boot("boot-1");
  desktop_draws_menu = true;
  front = std::make_unique<FrontEndQt>(PlatformServices{table, store, logon, facts, clock,
                                                        Locale::English(), [this] { ++quits; },
                                                        &ledger_file, &boot});
  front->Tray().tray_available = [this] { return tray_exists; };
  front->Tray().desktop_draws_menu = [this] { return desktop_draws_menu; };
  front->Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return front->Form().CurrentInterface() != nullptr; }, 2000));
  QSystemTrayIcon* icon = front->Tray().Icon();
  ASSERT_NE(icon, nullptr);
  QMenu* menu = front->Tray().PublishedMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 3);
  auto* received = dynamic_cast<QLabel*>(front->Window().Control("Label3"));
  ASSERT_NE(received, nullptr);
  ASSERT_EQ(received->text(), QString::fromUtf8("Принято: 1024. Кб."));
  const QString tip_before = icon->toolTip();

  // A dialog that held the call would return only when closed: it is closed for it, late.
  QTimer::singleShot(5000, [] {
    for (PlanDialogQt* stuck : ShownPlanDialogs()) stuck->reject();
  });
  menu->actions()[1]->trigger();  // "&Plan..."
  std::vector<PlanDialogQt*> shown = ShownPlanDialogs();
  ASSERT_EQ(shown.size(), 1U) << "the dialog did not stay open";
  QPointer<PlanDialogQt> dialog = shown.front();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(Figure(*dialog, "Принято:"), QString::fromUtf8("0.0 Мб"));
  auto* fee = dialog->findChild<QLineEdit*>(QStringLiteral("fee"));
  ASSERT_NE(fee, nullptr);
  fee->setText(QStringLiteral("450"));  // being edited

  // 2 MiB more in: 3 MiB on the caption, 3 roubles in the tip, 2 MiB in the period's figures
  // (in the dialog's own words: "2.0 Мб").
  clock.monotonic_ms += 200;  // the time a link needs to carry them, and more
  table.SetRows({Row("lo", 0, 0), Row("eth0", 3145728, 524288), Row("wlan0", 4096, 2048)});
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return received->text() == QString::fromUtf8("Принято: 3. Мб."); }, 3000))
      << received->text().toStdString();
  EXPECT_NE(icon->toolTip(), tip_before);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Figure(*dialog, "Принято:") == QString::fromUtf8("2.0 Мб"); }, 3000))
      << Figure(*dialog, "Принято:").toStdString();
  EXPECT_EQ(fee->text(), QStringLiteral("450"));

  // "&Plan..." again: the same dialog, in front, the user's text in it.
  menu->actions()[1]->trigger();
  shown = ShownPlanDialogs();
  ASSERT_EQ(shown.size(), 1U);
  EXPECT_EQ(shown.front(), dialog.data());
  EXPECT_EQ(fee->text(), QStringLiteral("450"));

  // "&Exit" with the dialog open: the form unloads once, the dialog goes with it.
  menu->actions()[2]->trigger();
  EXPECT_TRUE(front->Form().Unloaded());
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(ShownPlanDialogs().empty());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
  EXPECT_EQ(ledger_file.replaces, 1);
}

TEST(MessageBoxQtTest, ShowsTheTextWithOneOkButtonAndNoIcon) {
  MessageBoxQt message_box;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::Critical;
  QList<QAbstractButton*> buttons;
  QMessageBox::StandardButtons standard;
  QTimer watch;
  watch.setInterval(10);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (shown == nullptr) return;
    watch.stop();
    title = shown->windowTitle();
    text = shown->text();
    icon = shown->icon();
    buttons = shown->buttons();
    standard = shown->standardButtons();
    shown->button(QMessageBox::Ok)->click();
  });
  watch.start();
  // Returns once the user has closed the box.
  message_box.Show("Не поддерживается", "Ombrisk");
  EXPECT_EQ(title, "Ombrisk");
  EXPECT_EQ(text, QString::fromUtf8("Не поддерживается"));
  EXPECT_EQ(icon, QMessageBox::NoIcon);
  EXPECT_EQ(buttons.size(), 1);
  EXPECT_EQ(standard, QMessageBox::Ok);
}

}  // namespace
}  // namespace ombrisk

#include "front_end_test.moc"
