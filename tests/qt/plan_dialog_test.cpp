// The plan's dialog on Qt, over a model of its own: the view's texts where the user reads them,
// on their pages; the pages laid out without overlaps at the smallest size and larger, every
// caption fitting its box; the fields handed back on OK and only then, the tariff's with them,
// the message of a refused plan, the operator's figure and its corrections, the folder button
// and the keyboard (Tab, Ctrl+Tab, Enter). Last, the dialog as the pop-up menu opens it over
// the real form: a budget and a tariff typed reach the settings, a wrong field stores nothing,
// and a correction typed reaches the ledger and is taken back from it.

#include "window/plan_dialog.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "ledger/local_date.h"
#include "ledger/plan_figures.h"
#include "ledger/plan_texts.h"
#include "persist/settings_store.h"
#include "tests/qt/shown_plan_dialogs.h"
#include "tests/support/chart_ledger.h"
#include "tests/support/fake_ledger_file.h"
#include "tests/support/fakes.h"
#include "tests/support/memory_settings.h"
#include "ui/qt/front_end.h"
#include "ui/qt/period_chart_widget.h"
#include "ui/qt/plan_dialog.h"
#include "window/plan_dialog_layout.h"

namespace ombrisk {
namespace {

// A model that shows a view made up here, takes or refuses what OK hands it and remembers it.
class FakePlanModel : public PlanDialogModel {
 public:
  PlanDialogView view;
  bool accepts = true;
  std::string refusal;
  std::vector<PlanFields> applied;
  int folders_opened = 0;
  bool notes = true;
  std::vector<CorrectionFields> corrected;
  std::vector<std::size_t> taken_back;

  PlanDialogView View() override { return view; }
  bool Apply(const PlanFields& fields, std::string& error) override {
    applied.push_back(fields);
    if (!accepts) error = refusal;
    return accepts;
  }
  void OpenLedgerFolder() override { ++folders_opened; }
  bool Correct(const CorrectionFields& fields, std::string& error) override {
    corrected.push_back(fields);
    if (!notes) error = refusal;
    return notes;
  }
  void TakeBackCorrection(std::size_t index) override { taken_back.push_back(index); }
};

// Start day 5, 300 roubles a period with 1024 MB included, a budget of 1000; in the period so
// far 2 MB went in and 0.5 MB out over two days. A figure that looks like markup is shown as
// it is.
PlanDialogView MadeUpView() {
  PlanDialogView view;
  view.fields = {"5", "300", "1024", "1000"};
  view.period = "Период: 05.03.2027 - 04.04.2027";
  view.figures = {
      {"Интерфейс:", "<b>eth0</b>"}, {"Принято:", "2 Мб."}, {"Стоимость за период:", "300 руб."}};
  view.days = {{"Дата", "Принято", "Отправлено", "Стоимость"},
               {{"05.03.2027", "1.5 Мб.", "0.25 Мб.", "300 руб."},
                {"07.03.2027", "512 Кб.", "256 Кб.", "0 руб."}}};
  view.periods = {{"Период", "Принято", "Отправлено", "Стоимость"},
                  {{"05.03.2027 - 04.04.2027", "2 Мб.", "0.5 Мб.", "300 руб."},
                   {"05.02.2027 - 04.03.2027", "1.2 Гб.", "80 Мб.", "412.5 руб."}}};
  return view;
}

// What a message box showed before the user closed it with its one button.
struct SeenBox {
  bool shown = false;
  QString title;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
  QMessageBox::Icon icon = QMessageBox::Critical;
  QMessageBox::StandardButtons buttons;
};

class PlanDialogTest : public ::testing::Test {
 protected:
  PlanDialogTest() { model.view = MadeUpView(); }

  // The dialog, shown and active, as the user first sees it.
  PlanDialogQt& Open() {
    dialog = std::make_unique<PlanDialogQt>(model);
    dialog->show();
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    return *dialog;
  }
  template <typename T>
  T* Child(const char* name) {
    T* found = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QLineEdit* Field(const char* name) { return Child<QLineEdit>(name); }
  // The user clicks the page's tab.
  void TurnTo(int page) {
    auto* pages = Child<QTabWidget>("pages");
    ASSERT_NE(pages, nullptr);
    QTabBar* tabs = pages->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(page).center());
    ASSERT_EQ(pages->currentIndex(), page);
  }
  // The label that names the widget.
  QString LabelOf(const QWidget* widget) {
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
      if (label->buddy() == widget) return label->text();
    }
    return {};
  }
  // The user answers the next message box with its button.
  void AnswerTheBox() {
    QObject::disconnect(&box_watch_, nullptr, nullptr, nullptr);
    box_watch_.setInterval(10);
    QObject::connect(&box_watch_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      box_watch_.stop();
      seen_box = {true,        box->windowTitle(),    box->text(), box->textFormat(),
                  box->icon(), box->standardButtons()};
      box->button(QMessageBox::Ok)->click();
    });
    box_watch_.start();
  }

  FakePlanModel model;
  std::unique_ptr<PlanDialogQt> dialog;
  SeenBox seen_box;
  QTimer box_watch_;
};

QStringList Headers(const QTableWidget& table) {
  QStringList headers;
  for (int column = 0; column < table.columnCount(); ++column) {
    headers.append(table.horizontalHeaderItem(column)->text());
  }
  return headers;
}

std::vector<QStringList> Cells(const QTableWidget& table) {
  std::vector<QStringList> rows;
  for (int row = 0; row < table.rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < table.columnCount(); ++column) {
      const QTableWidgetItem* item = table.item(row, column);
      cells.append(item == nullptr ? QStringLiteral("<none>") : item->text());
    }
    rows.push_back(cells);
  }
  return rows;
}

QStringList Utf8List(std::initializer_list<const char*> texts) {
  QStringList list;
  for (const char* text : texts) list.append(QString::fromUtf8(text));
  return list;
}

// The figures' form, row by row: the label and the value, each shown as plain text; an empty
// text where a row holds no such label.
std::vector<std::pair<QString, QString>> FigureRows(const QWidget& box) {
  std::vector<std::pair<QString, QString>> rows;
  const auto* form = qobject_cast<QFormLayout*>(box.layout());
  if (form == nullptr) return rows;
  const auto text = [form](int row, QFormLayout::ItemRole role) {
    const QLayoutItem* item = form->itemAt(row, role);
    const auto* label = item == nullptr ? nullptr : qobject_cast<QLabel*>(item->widget());
    return label != nullptr && label->textFormat() == Qt::PlainText ? label->text() : QString();
  };
  for (int row = 0; row < form->rowCount(); ++row) {
    rows.emplace_back(text(row, QFormLayout::LabelRole), text(row, QFormLayout::FieldRole));
  }
  return rows;
}

TEST_F(PlanDialogTest, ShowsTheCaptionAndTheButtons) {
  PlanDialogQt& shown = Open();
  EXPECT_EQ(shown.windowTitle(), QString::fromUtf8("Тариф и расходы"));
  // Not modal: the window and the tray stay in reach while it is open.
  EXPECT_FALSE(shown.isModal());
  EXPECT_EQ(shown.windowModality(), Qt::NonModal);
  EXPECT_EQ(Child<QPushButton>("openFolder")->text(), QString::fromUtf8("Открыть папку журнала"));
  EXPECT_EQ(Child<QPushButton>("ok")->text(), QStringLiteral("OK"));
  EXPECT_EQ(Child<QPushButton>("cancel")->text(), QString::fromUtf8("Отмена"));
}

TEST_F(PlanDialogTest, ShowsTheFieldsUnderTheirLabels) {
  Open();
  const std::vector<std::pair<const char*, std::pair<const char*, const char*>>> fields{
      {"startDay", {"День начала периода:", "5"}},
      {"fee", {"Абонентская плата (руб):", "300"}},
      {"includedMb", {"Включено в плату (Мб):", "1024"}},
      {"budget", {"Бюджет на период (руб):", "1000"}},
  };
  for (const auto& [name, texts] : fields) {
    SCOPED_TRACE(name);
    QLineEdit* edit = Field(name);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QString::fromUtf8(texts.second));
    EXPECT_EQ(LabelOf(edit), QString::fromUtf8(texts.first));
    EXPECT_FALSE(edit->isReadOnly());
  }
}

TEST_F(PlanDialogTest, ShowsThePeriodAndItsFigures) {
  Open();
  auto* period = Child<QLabel>("period");
  ASSERT_NE(period, nullptr);
  EXPECT_EQ(period->text(), QString::fromUtf8("Период: 05.03.2027 - 04.04.2027"));
  auto* figures = Child<QWidget>("figures");
  ASSERT_NE(figures, nullptr);
  const std::vector<std::pair<QString, QString>> expected{
      {QString::fromUtf8("Интерфейс:"), QStringLiteral("<b>eth0</b>")},
      {QString::fromUtf8("Принято:"), QString::fromUtf8("2 Мб.")},
      {QString::fromUtf8("Стоимость за период:"), QString::fromUtf8("300 руб.")},
  };
  EXPECT_EQ(FigureRows(*figures), expected);
}

TEST_F(PlanDialogTest, ShowsTheDaysAndThePeriods) {
  Open();
  EXPECT_EQ(Child<QLabel>("daysTitle")->text(), QString::fromUtf8("По дням"));
  EXPECT_EQ(Child<QLabel>("periodsTitle")->text(), QString::fromUtf8("Последние периоды"));
  auto* days = Child<QTableWidget>("days");
  auto* periods = Child<QTableWidget>("periods");
  ASSERT_NE(days, nullptr);
  ASSERT_NE(periods, nullptr);
  EXPECT_EQ(Headers(*days), Utf8List({"Дата", "Принято", "Отправлено", "Стоимость"}));
  EXPECT_EQ(Cells(*days), (std::vector<QStringList>{
                              Utf8List({"05.03.2027", "1.5 Мб.", "0.25 Мб.", "300 руб."}),
                              Utf8List({"07.03.2027", "512 Кб.", "256 Кб.", "0 руб."}),
                          }));
  EXPECT_EQ(Headers(*periods), Utf8List({"Период", "Принято", "Отправлено", "Стоимость"}));
  EXPECT_EQ(Cells(*periods),
            (std::vector<QStringList>{
                Utf8List({"05.03.2027 - 04.04.2027", "2 Мб.", "0.5 Мб.", "300 руб."}),
                Utf8List({"05.02.2027 - 04.03.2027", "1.2 Гб.", "80 Мб.", "412.5 руб."}),
            }));
  // The whole period fits its column.
  const QFontMetrics metrics(periods->font());
  EXPECT_GT(periods->columnWidth(0),
            metrics.horizontalAdvance(QStringLiteral("05.03.2027 - 04.04.2027")));
  EXPECT_TRUE(model.applied.empty());
}

// The window's font throughout: Arial 8 (Liberation Sans on Linux); the titles bold.
TEST_F(PlanDialogTest, HasTheWindowsFont) {
  PlanDialogQt& shown = Open();
  for (QWidget* widget : std::vector<QWidget*>{&shown, Field("fee"), Child<QTableWidget>("days"),
                                               Child<QPushButton>("ok")}) {
    SCOPED_TRACE(widget->objectName().toStdString());
    EXPECT_EQ(widget->font().family(), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(widget->font().pointSizeF(), 8.0);
  }
  EXPECT_TRUE(Child<QLabel>("period")->font().bold());
  EXPECT_FALSE(Field("fee")->font().bold());
}

TEST_F(PlanDialogTest, OkHandsTheEditedFieldsToTheModelAndCloses) {
  Open();
  for (const auto& [name, typed] : {std::pair{"startDay", "12"}, std::pair{"fee", "450,5"},
                                    std::pair{"includedMb", "0"}, std::pair{"budget", "999"}}) {
    QLineEdit* edit = Field(name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
  }
  QTest::mouseClick(Child<QPushButton>("ok"), Qt::LeftButton);
  EXPECT_EQ(model.applied, (std::vector<PlanFields>{{"12", "450,5", "0", "999"}}));
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// The networks under the plan's fields: a row each with its name, kind and day, ticked as the
// view says; the user's ticks (a click on the box, the space bar on a row) go back with OK and
// are not undone by the view read again.
TEST_F(PlanDialogTest, TheNetworksAreListedAndTheUsersTicksGoBackWithOk) {
  model.view.networks = {{"Сеть", "Тип", "Последний день"},
                         {{"Телефон", "лимитная", "13.12.2026"},
                          {"Дом", "безлимитная", "10.12.2026"},
                          {"office-uuid", "", ""}}};
  model.view.fields.networks = {{"sim-uuid", false}, {"home-uuid", true}, {"office-uuid", true}};
  Open();
  auto* list = Child<QTableWidget>("networks");
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(Headers(*list), Utf8List({"Сеть", "Тип", "Последний день"}));
  EXPECT_EQ(Cells(*list), (std::vector<QStringList>{Utf8List({"Телефон", "лимитная", "13.12.2026"}),
                                                    Utf8List({"Дом", "безлимитная", "10.12.2026"}),
                                                    Utf8List({"office-uuid", "", ""})}));
  const auto ticks = [list] {
    std::vector<bool> ticked;
    for (int row = 0; row < list->rowCount(); ++row) {
      ticked.push_back(list->item(row, 0)->checkState() == Qt::Checked);
    }
    return ticked;
  };
  EXPECT_EQ(ticks(), (std::vector<bool>{false, true, true}));
  const auto* note = Child<QLabel>("networksNote");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text(), QString::fromUtf8("Без отметок: считается выбранный в окне интерфейс"));
  EXPECT_TRUE(note->isVisible());

  // The space bar on the hotspot's row ticks it; a click on the home's box unticks it.
  list->setFocus();
  list->setCurrentCell(0, 0);
  QTest::keyClick(list->viewport(), Qt::Key_Space);
  const QRect home = list->visualItemRect(list->item(1, 0));
  QStyleOptionButton box;
  box.rect = home;
  const QRect indicator =
      list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, list);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(home.left() + indicator.width() / 2 + 3, home.center().y()));
  EXPECT_EQ(ticks(), (std::vector<bool>{true, false, true}));
  // The view read again keeps them.
  dialog->Refresh();
  EXPECT_EQ(ticks(), (std::vector<bool>{true, false, true}));

  QTest::mouseClick(Child<QPushButton>("ok"), Qt::LeftButton);
  ASSERT_EQ(model.applied.size(), 1U);
  EXPECT_EQ(
      model.applied[0].networks,
      (std::vector<NetworkTick>{{"sim-uuid", true}, {"home-uuid", false}, {"office-uuid", true}}));
}

TEST_F(PlanDialogTest, EnterInAFieldIsOk) {
  Open();
  QLineEdit* budget = Field("budget");
  budget->setFocus();
  budget->end(false);
  QTest::keyClicks(budget, "0");
  QTest::keyClick(budget, Qt::Key_Return);
  EXPECT_EQ(model.applied, (std::vector<PlanFields>{{"5", "300", "1024", "10000"}}));
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// The model refuses the fields: the user reads why in a plain box and finds the dialog as they
// left it, with the focus in its first field.
TEST_F(PlanDialogTest, ARefusedPlanIsExplainedAndTheDialogStays) {
  model.accepts = false;
  model.refusal = "День начала периода - число от 1 до 31.";
  Open();
  QLineEdit* start_day = Field("startDay");
  start_day->selectAll();
  QTest::keyClicks(start_day, "40");
  QLineEdit* fee = Field("fee");
  fee->setFocus();
  fee->selectAll();
  QTest::keyClicks(fee, "<i>1</i>");
  AnswerTheBox();
  QTest::mouseClick(Child<QPushButton>("ok"), Qt::LeftButton);

  EXPECT_EQ(model.applied, (std::vector<PlanFields>{{"40", "<i>1</i>", "1024", "1000"}}));
  ASSERT_TRUE(seen_box.shown);
  EXPECT_EQ(seen_box.title, QStringLiteral("Ombrisk"));
  EXPECT_EQ(seen_box.text, QString::fromUtf8("День начала периода - число от 1 до 31."));
  EXPECT_EQ(seen_box.format, Qt::PlainText);
  EXPECT_EQ(seen_box.icon, QMessageBox::NoIcon);
  EXPECT_EQ(seen_box.buttons, QMessageBox::Ok);

  EXPECT_TRUE(dialog->isVisible());
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(start_day->text(), QStringLiteral("40"));
  EXPECT_EQ(fee->text(), QStringLiteral("<i>1</i>"));
  EXPECT_EQ(dialog->focusWidget(), start_day);

  // Put right, the same OK goes through.
  model.accepts = true;
  start_day->selectAll();
  QTest::keyClicks(start_day, "4");
  QTest::mouseClick(Child<QPushButton>("ok"), Qt::LeftButton);
  ASSERT_EQ(model.applied.size(), 2U);
  EXPECT_EQ(model.applied[1], (PlanFields{"4", "<i>1</i>", "1024", "1000"}));
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(PlanDialogTest, CancelEscapeAndCloseApplyNothing) {
  const std::vector<std::pair<const char*, std::function<void()>>> ways{
      {"cancel", [this] { QTest::mouseClick(Child<QPushButton>("cancel"), Qt::LeftButton); }},
      {"escape", [this] { QTest::keyClick(Field("fee"), Qt::Key_Escape); }},
      {"close", [this] { dialog->close(); }},
  };
  for (const auto& [way, act] : ways) {
    SCOPED_TRACE(way);
    Open();
    QLineEdit* fee = Field("fee");
    fee->setFocus();
    fee->selectAll();
    QTest::keyClicks(fee, "500");
    act();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
  }
  EXPECT_TRUE(model.applied.empty());
  EXPECT_EQ(model.folders_opened, 0);
}

TEST_F(PlanDialogTest, TheFolderButtonOpensTheLedgersFolder) {
  Open();
  auto* open_folder = Child<QPushButton>("openFolder");
  QTest::mouseClick(open_folder, Qt::LeftButton);
  EXPECT_EQ(model.folders_opened, 1);
  // From the keyboard too; the dialog stays open either way.
  open_folder->setFocus();
  QTest::keyClick(open_folder, Qt::Key_Space);
  EXPECT_EQ(model.folders_opened, 2);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(model.applied.empty());
}

// The focus starts in the first field; Tab takes it through the fields in order, then the
// buttons, then the pages' tabs, and round again. On the period's page it goes from the days'
// table to the buttons and the tabs.
TEST_F(PlanDialogTest, TabGoesThroughTheFieldsThenTheButtons) {
  PlanDialogQt& shown = Open();
  ASSERT_NE(shown.focusWidget(), nullptr);
  const auto walk = [&shown](int presses) {
    QStringList seen{shown.focusWidget()->objectName()};
    for (int i = 0; i < presses; ++i) {
      QTest::keyClick(shown.focusWidget(), Qt::Key_Tab);
      seen.append(shown.focusWidget()->objectName());
    }
    return seen;
  };
  EXPECT_EQ(walk(9), (QStringList{"startDay", "fee", "includedMb", "budget", "networks",
                                  "openFolder", "ok", "cancel", "pageTabs", "startDay"}));
  TurnTo(2);
  Field("operatorMb")->setFocus();
  EXPECT_EQ(walk(10),
            (QStringList{"operatorMb", "operatorRoubles", "correct", "takeBack", "days",
                         "corrections", "openFolder", "ok", "cancel", "pageTabs", "operatorMb"}));
  // On the tariff's page, a band's row across, then down.
  TurnTo(1);
  Field("band1Start")->setFocus();
  EXPECT_EQ(walk(6), (QStringList{"band1Start", "band1End", "band1PriceIn", "band1PriceOut",
                                  "band1Package", "band2Start", "band2End"}));
}

// Four pages under their tabs, the plan's first and shown first; each control on its page,
// the buttons outside the pages and shown on every one of them.
TEST_F(PlanDialogTest, ShowsFourPagesWithTheButtonsOutside) {
  PlanDialogQt& shown = Open();
  auto* pages = Child<QTabWidget>("pages");
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->count(), 4);
  EXPECT_EQ(pages->tabText(0), QString::fromUtf8("План"));
  EXPECT_EQ(pages->tabText(1), QString::fromUtf8("Тариф"));
  EXPECT_EQ(pages->tabText(2), QString::fromUtf8("Период"));
  EXPECT_EQ(pages->tabText(3), QString::fromUtf8("Прошлые периоды"));
  EXPECT_EQ(pages->currentIndex(), 0);
  const std::vector<std::pair<const char*, std::vector<const char*>>> on_pages{
      {"planPage", {"startDay", "fee", "includedMb", "budget", "startDayLabel", "budgetLabel"}},
      {"tariffPage",
       {"bandsTitle", "band1Start", "band4Package", "roundingKb", "directions", "feeRule"}},
      {"periodPage",
       {"period", "figures", "operatorMb", "correct", "takeBack", "corrections", "ledgerNotice",
        "chart", "daysTitle", "days"}},
      {"pastPage", {"periodsTitle", "periods"}},
  };
  for (std::size_t index = 0; index < on_pages.size(); ++index) {
    const auto& [page_name, names] = on_pages[index];
    auto* page = Child<QWidget>(page_name);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(pages->widget(static_cast<int>(index)), page);
    for (const char* name : names) EXPECT_TRUE(page->isAncestorOf(Child<QWidget>(name))) << name;
  }
  for (int index = 0; index < 4; ++index) {
    TurnTo(index);
    for (const char* name : {"openFolder", "ok", "cancel"}) {
      SCOPED_TRACE(name);
      auto* button = Child<QPushButton>(name);
      EXPECT_FALSE(pages->isAncestorOf(button));
      EXPECT_TRUE(button->isVisible());
      EXPECT_FALSE(button->geometry().intersects(pages->geometry()));
      EXPECT_TRUE(shown.rect().contains(button->geometry()));
    }
  }
}

// Ctrl+Tab turns to the next page and Ctrl+Shift+Tab to the one before, round at either end,
// from a field and from a button alike; the focus follows onto the new page when it was on the
// page left, and stays on a button.
TEST_F(PlanDialogTest, CtrlTabTurnsThePages) {
  PlanDialogQt& shown = Open();
  auto* pages = Child<QTabWidget>("pages");
  ASSERT_NE(pages, nullptr);
  const auto press = [&shown](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(shown.focusWidget(), key, modifiers);
  };
  std::vector<std::pair<int, QString>> seen;
  const auto note = [&] {
    seen.emplace_back(pages->currentIndex(), shown.focusWidget()->objectName());
  };
  note();
  press(Qt::Key_Tab, Qt::ControlModifier);
  note();
  press(Qt::Key_Tab, Qt::ControlModifier);
  note();
  press(Qt::Key_Tab, Qt::ControlModifier);
  note();
  press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  note();
  Child<QPushButton>("ok")->setFocus();
  press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  note();
  press(Qt::Key_Tab, Qt::ControlModifier);
  note();
  const std::vector<std::pair<int, QString>> expected{
      {0, "startDay"},   {1, "band1Start"}, {2, "operatorMb"}, {3, "periods"},
      {2, "operatorMb"}, {1, "ok"},         {2, "ok"},
  };
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(model.applied.empty());
  EXPECT_TRUE(shown.isVisible());
}

// Every page's widgets inside the page and none over another, the buttons inside the dialog and
// clear of the page control, at the smallest size (no larger than 600 x 560 at 96 dpi) and at
// a larger one, where the days' and the periods' tables take the room gained.
TEST_F(PlanDialogTest, ThePagesFitAtTheSmallestSizeAndGrow) {
  model.view.ledger_notice = "Журнал не записывается: нет места на диске.";
  model.view.figures.resize(plan_layout::kFullFigureRows, {"Принято:", "2 Мб."});
  PlanDialogQt& shown = Open();
  EXPECT_LE(shown.minimumWidth(), 600);
  EXPECT_LE(shown.minimumHeight(), 560);
  EXPECT_EQ(shown.size(), shown.minimumSize());
  auto* pages = Child<QTabWidget>("pages");
  ASSERT_NE(pages, nullptr);
  std::map<std::string, int> table_heights;
  for (const QSize& size : {shown.minimumSize(), shown.minimumSize() + QSize(120, 200)}) {
    shown.resize(size);
    QTest::qWait(0);
    for (int index = 0; index < pages->count(); ++index) {
      TurnTo(index);
      QWidget* page = pages->widget(index);
      SCOPED_TRACE(page->objectName().toStdString() + " at " + std::to_string(size.width()) +
                   " x " + std::to_string(size.height()));
      std::vector<QWidget*> shown_widgets;
      for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible()) shown_widgets.push_back(child);
      }
      EXPECT_GE(shown_widgets.size(), 2U);
      for (std::size_t i = 0; i < shown_widgets.size(); ++i) {
        const QRect area = shown_widgets[i]->geometry();
        const std::string name = shown_widgets[i]->objectName().toStdString();
        EXPECT_TRUE(page->rect().contains(area)) << name;
        EXPECT_FALSE(area.isEmpty()) << name;
        for (std::size_t j = i + 1; j < shown_widgets.size(); ++j) {
          EXPECT_FALSE(area.intersects(shown_widgets[j]->geometry()))
              << name << " and " << shown_widgets[j]->objectName().toStdString();
        }
      }
    }
    for (const char* name : {"openFolder", "ok", "cancel"}) {
      const QRect button = Child<QPushButton>(name)->geometry();
      EXPECT_TRUE(shown.rect().contains(button)) << name;
      EXPECT_FALSE(button.intersects(pages->geometry())) << name;
    }
    EXPECT_TRUE(shown.rect().contains(pages->geometry()));
    for (const char* name : {"days", "periods"}) {
      const int height = Child<QTableWidget>(name)->height();
      if (table_heights.count(name) != 0) {
        EXPECT_GE(height, table_heights[name] + 190) << name << " did not take the room";
      }
      table_heights[name] = height;
    }
  }
}

// The user clicks the second row's third cell, then double-clicks it, presses F2 and types a
// digit there: the rows selected after the click, whether an editor opened, the cell after.
struct TableTry {
  std::vector<int> selected_rows;  // one entry per selected cell
  bool editor_opened = false;
  QString cell;
};

TableTry ClickAndTryToEdit(QTableWidget& table) {
  TableTry tried;
  const QPoint cell = table.visualItemRect(table.item(1, 2)).center();
  QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
  for (const QTableWidgetItem* item : table.selectedItems())
    tried.selected_rows.push_back(item->row());
  QTest::mouseDClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
  QTest::keyClick(&table, Qt::Key_F2);
  QTest::keyClicks(&table, "7");
  tried.editor_opened = table.findChild<QLineEdit*>() != nullptr;
  tried.cell = table.item(1, 2)->text();
  return tried;
}

// The tables are read, never edited: a click selects its whole row, and neither a double click
// nor F2 nor typing opens an editor.
TEST_F(PlanDialogTest, TablesSelectWholeRowsAndAreNotEdited) {
  Open();
  int page = 2;
  for (const auto& [name, cell] : {std::pair{"days", "256 Кб."}, std::pair{"periods", "80 Мб."}}) {
    SCOPED_TRACE(name);
    TurnTo(page++);
    auto* table = Child<QTableWidget>(name);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 2);
    const TableTry tried = ClickAndTryToEdit(*table);
    EXPECT_EQ(tried.selected_rows, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_FALSE(tried.editor_opened);
    EXPECT_EQ(tried.cell, QString::fromUtf8(cell));
  }
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(model.applied.empty());
}

// The model's view moves on (a day's traffic, a new row, a figure that appears, a notice): a
// refresh shows all of it and leaves the user's half-typed fields and selected row alone.
TEST_F(PlanDialogTest, ARefreshShowsTheNewViewButNotOverTheUsersFields) {
  Open();
  auto* notice = Child<QLabel>("ledgerNotice");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isHidden());
  QLineEdit* fee = Field("fee");
  fee->setFocus();
  fee->selectAll();
  QTest::keyClicks(fee, "777");
  auto* days = Child<QTableWidget>("days");
  days->selectRow(1);

  model.view.fields = {"9", "9", "9", "9"};
  model.view.period = "Период: 05.04.2027 - 04.05.2027";
  model.view.figures = {{"Интерфейс:", "eth0"},
                        {"Принято:", "3 Мб."},
                        {"Стоимость за период:", "310 руб."},
                        {"Прогноз до конца периода:", "340 руб."}};
  model.view.days.rows = {{"05.03.2027", "1.5 Мб.", "0.25 Мб.", "300 руб."},
                          {"07.03.2027", "1 Мб.", "256 Кб.", "10 руб."},
                          {"08.03.2027", "512 Кб.", "0 байт.", "0 руб."}};
  model.view.periods.rows.resize(1);
  model.view.ledger_notice = "Журнал не записывается: нет места на диске.";
  dialog->Refresh();

  EXPECT_EQ(Child<QLabel>("period")->text(), QString::fromUtf8("Период: 05.04.2027 - 04.05.2027"));
  const std::vector<std::pair<QString, QString>> figures{
      {QString::fromUtf8("Интерфейс:"), QStringLiteral("eth0")},
      {QString::fromUtf8("Принято:"), QString::fromUtf8("3 Мб.")},
      {QString::fromUtf8("Стоимость за период:"), QString::fromUtf8("310 руб.")},
      {QString::fromUtf8("Прогноз до конца периода:"), QString::fromUtf8("340 руб.")},
  };
  EXPECT_EQ(FigureRows(*Child<QWidget>("figures")), figures);
  EXPECT_EQ(Cells(*days), (std::vector<QStringList>{
                              Utf8List({"05.03.2027", "1.5 Мб.", "0.25 Мб.", "300 руб."}),
                              Utf8List({"07.03.2027", "1 Мб.", "256 Кб.", "10 руб."}),
                              Utf8List({"08.03.2027", "512 Кб.", "0 байт.", "0 руб."}),
                          }));
  EXPECT_EQ(Cells(*Child<QTableWidget>("periods")),
            (std::vector<QStringList>{
                Utf8List({"05.03.2027 - 04.04.2027", "2 Мб.", "0.5 Мб.", "300 руб."})}));
  EXPECT_FALSE(notice->isHidden());
  EXPECT_EQ(notice->text(), QString::fromUtf8("Журнал не записывается: нет места на диске."));
  EXPECT_EQ(notice->textFormat(), Qt::PlainText);

  // The user's fields and row stay; the fields the model gives now are not forced on them.
  EXPECT_EQ(Field("startDay")->text(), QStringLiteral("5"));
  EXPECT_EQ(fee->text(), QStringLiteral("777"));
  EXPECT_EQ(dialog->focusWidget(), fee);
  std::vector<int> selected;
  for (const QTableWidgetItem* item : days->selectedItems()) selected.push_back(item->row());
  EXPECT_EQ(selected, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_TRUE(model.applied.empty());

  // All well again: the notice goes.
  model.view.ledger_notice.clear();
  dialog->Refresh();
  EXPECT_TRUE(notice->isHidden());
}

// The dialog reads the model again by itself, once a second, while it is shown and only then.
TEST_F(PlanDialogTest, TheDialogRefreshesItselfWhileShown) {
  Open();
  EXPECT_TRUE(dialog->RefreshTimer().isActive());
  EXPECT_EQ(dialog->RefreshTimer().interval(), 1000);
  model.view.figures[1].second = "5 Мб.";
  const auto received = [this] { return FigureRows(*Child<QWidget>("figures"))[1].second; };
  EXPECT_TRUE(QTest::qWaitFor([&] { return received() == QString::fromUtf8("5 Мб."); }, 3000));
  dialog->reject();
  EXPECT_FALSE(dialog->RefreshTimer().isActive());
}

// The tariff's page shows the view's tariff: a band's boxes and tick, the lists at their
// items (lists to pick from, never typed into) and the boxes of the rounding and the blocks.
TEST_F(PlanDialogTest, TheTariffPageShowsTheTariff) {
  model.view.fields.tariff.bands[1] = {"23:00", "07:00", "0", "0,5", false};
  model.view.fields.tariff.rounding_kb = "100";
  model.view.fields.tariff.rounding_scope = 1;
  model.view.fields.tariff.after_package = 1;
  model.view.fields.tariff.block_mb = "500";
  model.view.fields.tariff.fee_rule = 2;
  Open();
  TurnTo(1);
  EXPECT_EQ(Field("band2Start")->text(), QStringLiteral("23:00"));
  EXPECT_EQ(Field("band2End")->text(), QStringLiteral("07:00"));
  EXPECT_EQ(Field("band2PriceOut")->text(), QStringLiteral("0,5"));
  EXPECT_EQ(Field("band1Start")->text(), QString());
  EXPECT_FALSE(Child<QCheckBox>("band2Package")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>("band1Package")->isChecked());
  EXPECT_EQ(Child<QCheckBox>("band1Package")->text(), QString::fromUtf8("из пакета"));
  EXPECT_EQ(LabelOf(Field("band2Start")), QString::fromUtf8("Часы 2:"));
  EXPECT_EQ(Field("roundingKb")->text(), QStringLiteral("100"));
  EXPECT_EQ(Field("blockMb")->text(), QStringLiteral("500"));
  const std::vector<std::pair<const char*, QString>> lists{
      {"roundingScope", QString::fromUtf8("за час")},
      {"directions", QString::fromUtf8("приём и передача вместе")},
      {"afterPackage", QString::fromUtf8("блоки трафика")},
      {"afterBlocks", QString::fromUtf8("каждый мегабайт по цене")},
      {"feeRule", QString::fromUtf8("за каждый день")},
      {"megabyte", QString::fromUtf8("1 048 576 байт")},
  };
  for (const auto& [name, item] : lists) {
    auto* list = Child<QComboBox>(name);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentText(), item) << name;
    EXPECT_FALSE(list->isEditable()) << name;
  }
  EXPECT_EQ(LabelOf(Child<QComboBox>("feeRule")), QString::fromUtf8("Плата берётся:"));
  EXPECT_EQ(Child<QComboBox>("counting")->count(), 3);
}

// What the user types, ticks and picks on the tariff's page is handed to the model with the
// plan's fields on OK.
TEST_F(PlanDialogTest, OkHandsTheTariffWithThePlan) {
  Open();
  TurnTo(1);
  for (const auto& [name, typed] :
       {std::pair{"band1Start", "01:00"}, std::pair{"band1End", "08:00"},
        std::pair{"band1PriceIn", "0"}, std::pair{"band1PriceOut", "0"},
        std::pair{"roundingKb", "100"}, std::pair{"blockMb", "500"}, std::pair{"blockPrice", "150"},
        std::pair{"blockCount", "5"}}) {
    QLineEdit* edit = Field(name);
    edit->setFocus();
    QTest::keyClicks(edit, typed);
  }
  QTest::mouseClick(Child<QCheckBox>("band1Package"), Qt::LeftButton);
  Child<QComboBox>("afterPackage")->setCurrentIndex(1);
  Child<QComboBox>("afterBlocks")->setCurrentIndex(1);
  Child<QComboBox>("counting")->setCurrentIndex(2);
  QTest::mouseClick(Child<QPushButton>("ok"), Qt::LeftButton);
  ASSERT_EQ(model.applied.size(), 1U);
  PlanFields expected{"5", "300", "1024", "1000"};
  expected.tariff.bands[0] = {"01:00", "08:00", "0", "0", false};
  expected.tariff.rounding_kb = "100";
  expected.tariff.block_mb = "500";
  expected.tariff.block_price = "150";
  expected.tariff.block_count = "5";
  expected.tariff.after_package = 1;
  expected.tariff.after_blocks = 1;
  expected.tariff.counting = 2;
  EXPECT_EQ(model.applied[0], expected);
  EXPECT_FALSE(dialog->isVisible());
}

// Every caption on every page fits its box on one line: the labels, the ticks' and the
// buttons' texts, and each list's longest item with the list's arrow.
TEST_F(PlanDialogTest, EveryCaptionFitsItsBox) {
  model.view.figures.resize(plan_layout::kFullFigureRows, {"По счёту оператора:", "3 512 Мб"});
  PlanDialogQt& shown = Open();
  auto* pages = Child<QTabWidget>("pages");
  ASSERT_NE(pages, nullptr);
  for (int index = 0; index < pages->count(); ++index) {
    TurnTo(index);
    for (QLabel* label : shown.findChildren<QLabel*>()) {
      if (!label->isVisible() || label->wordWrap() || label->text().isEmpty()) continue;
      const QFontMetrics metrics(label->font());
      EXPECT_GE(label->contentsRect().width(), metrics.horizontalAdvance(label->text()))
          << label->objectName().toStdString() << ": " << label->text().toStdString();
    }
    for (QCheckBox* tick : shown.findChildren<QCheckBox*>()) {
      if (!tick->isVisible()) continue;
      EXPECT_GE(tick->width(), tick->sizeHint().width()) << tick->objectName().toStdString();
    }
    for (QPushButton* button : shown.findChildren<QPushButton*>()) {
      if (!button->isVisible()) continue;
      const QFontMetrics metrics(button->font());
      EXPECT_GE(button->width(), metrics.horizontalAdvance(button->text()) + 8)
          << button->objectName().toStdString();
    }
    for (QComboBox* list : shown.findChildren<QComboBox*>()) {
      if (!list->isVisible()) continue;
      list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      EXPECT_GE(list->width(), list->sizeHint().width()) << list->objectName().toStdString();
    }
  }
}

// The operator's figure typed and noted with "Учесть" (or Enter in its boxes, which is not
// OK): the model has it, the boxes are emptied and the new view shows the correction in the
// list. A refused figure is explained and left as typed. "Отменить" takes back the selected
// correction by its place in the ledger's list, and only a selected one.
TEST_F(PlanDialogTest, TheOperatorsFigureIsNotedAndTakenBack) {
  Open();
  TurnTo(2);
  QLineEdit* megabytes = Field("operatorMb");
  QLineEdit* roubles = Field("operatorRoubles");
  megabytes->setFocus();
  QTest::keyClicks(megabytes, "3512");
  roubles->setFocus();
  QTest::keyClicks(roubles, "412,50");
  model.view.corrections = {{"Дата", "Мб", "Руб."},
                            {{"01.03.2027", "-4", ""}, {"08.03.2027", "+109", "+12,80"}}};
  model.view.correction_indexes = {2, 5};
  QTest::mouseClick(Child<QPushButton>("correct"), Qt::LeftButton);
  EXPECT_EQ(model.corrected, (std::vector<CorrectionFields>{{"3512", "412,50"}}));
  EXPECT_EQ(megabytes->text(), QString());
  EXPECT_EQ(roubles->text(), QString());
  auto* list = Child<QTableWidget>("corrections");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Headers(*list), Utf8List({"Дата", "Мб", "Руб."}));
  EXPECT_EQ(Cells(*list), (std::vector<QStringList>{Utf8List({"01.03.2027", "-4", ""}),
                                                    Utf8List({"08.03.2027", "+109", "+12,80"})}));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(model.applied.empty());

  // Enter in a box notes the figure too, and the dialog stays.
  model.notes = false;
  model.refusal = "Счёт оператора (Мб) - число от 0 до 1 000 000 000.";
  megabytes->setFocus();
  QTest::keyClicks(megabytes, "-1");
  AnswerTheBox();
  QTest::keyClick(megabytes, Qt::Key_Return);
  ASSERT_EQ(model.corrected.size(), 2U);
  EXPECT_EQ(model.corrected[1], (CorrectionFields{"-1", ""}));
  ASSERT_TRUE(seen_box.shown);
  EXPECT_EQ(seen_box.text, QString::fromUtf8("Счёт оператора (Мб) - число от 0 до 1 000 000 000."));
  EXPECT_EQ(megabytes->text(), QStringLiteral("-1"));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(model.applied.empty());

  // Nothing selected: nothing is taken back. The second row selected: its place, 5.
  list->clearSelection();
  list->setCurrentItem(nullptr);
  QTest::mouseClick(Child<QPushButton>("takeBack"), Qt::LeftButton);
  EXPECT_TRUE(model.taken_back.empty());
  list->selectRow(1);
  model.view.corrections.rows.pop_back();
  model.view.correction_indexes.pop_back();
  QTest::mouseClick(Child<QPushButton>("takeBack"), Qt::LeftButton);
  EXPECT_EQ(model.taken_back, (std::vector<std::size_t>{5}));
  EXPECT_EQ(Cells(*list), (std::vector<QStringList>{Utf8List({"01.03.2027", "-4", ""})}));
  EXPECT_TRUE(dialog->isVisible());
}

// The chart drawn for the ledger of tests/support/chart_ledger.h, looked at pixel by pixel in
// a grab of its widget. Worked out from the figures: 2010 MB so far over 20 of 31 days project
// 1105.5 MB more at a rouble each, 2391.5 roubles in all: the period's axis to 3000 with the
// budget of 1000 a third of the way up; the days' axis to 150 MB (the 14th's, the busiest). A
// bar stands in the middle 70 % of its day's slot of the days' plot, from its bottom up: 120 MB
// on each of the 1st to the 8th, within the allowance, as many megabytes as roubles after.
class PlanDialogChartTest : public PlanDialogTest {
 protected:
  PlanDialogChartTest() { model.view = ChartView(testing::ChartLedger()); }

  static PlanDialogView ChartView(const LedgerContent& ledger) {
    return MakePlanDialogView(ledger, "eth0", testing::kChartPlan, testing::kChartToday, 1.0, 1.0,
                              Locale::Russian());
  }

  // The grab's pixel at a point of the chart's coordinates.
  static QColor At(const QImage& image, const PeriodChartWidget& chart, double x, double y) {
    const QPointF pixel = chart.ToPixels({x, y});
    return image.pixelColor(static_cast<int>(pixel.x()), static_cast<int>(pixel.y()));
  }
  static bool Is(const QColor& colour, const PeriodChartWidget& chart, ChartInk ink) {
    const layout::Rgb rgb = InkColour(ink, chart.Palette());
    return std::abs(colour.red() - rgb.r) <= 8 && std::abs(colour.green() - rgb.g) <= 8 &&
           std::abs(colour.blue() - rgb.b) <= 8;
  }
  // Whether the ink is anywhere in a small square around the point (a hatched bar's colour
  // shows between its hatching).
  static bool NearIs(const QImage& image, const PeriodChartWidget& chart, double x, double y,
                     ChartInk ink) {
    const QPointF pixel = chart.ToPixels({x, y});
    for (int dx = -3; dx <= 3; ++dx) {
      for (int dy = -3; dy <= 3; ++dy) {
        if (Is(image.pixelColor(static_cast<int>(pixel.x()) + dx, static_cast<int>(pixel.y()) + dy),
               chart, ink)) {
          return true;
        }
      }
    }
    return false;
  }
  static double MegabytesOf(int day) {
    if (day <= 8) return 120.0;
    if (day == 9) return 100.0;
    for (const auto& [paid_day, roubles] : testing::ChartPaidDays()) {
      if (paid_day == day) return roubles;
    }
    return 0.0;
  }
};

TEST_F(PlanDialogChartTest, TheBarsStandWhereTheDaysHaveTraffic) {
  Open();
  TurnTo(2);
  auto* chart = Child<PeriodChartWidget>("chart");
  ASSERT_NE(chart, nullptr);
  EXPECT_TRUE(chart->isVisible());
  // Above the days' table, across the dialog's width.
  EXPECT_LE(chart->geometry().bottom(), Child<QLabel>("daysTitle")->geometry().top());
  EXPECT_GE(chart->geometry().top(), Child<QWidget>("figures")->geometry().top());
  const QImage image = chart->grab().toImage();
  const ChartBox plot = chart->Chart().day_plot;
  const double slot = plot.width / 31.0;
  for (int day = 1; day <= 31; ++day) {
    SCOPED_TRACE("December " + std::to_string(day));
    const double centre = plot.left + (day - 0.5) * slot;
    const double mb = MegabytesOf(day);
    const double height = mb / 150.0 * plot.height;
    if (mb == 0.0) {
      // The 12th and the days to come: no bar just above the axis.
      EXPECT_FALSE(NearIs(image, *chart, centre, plot.Bottom() - 1.5, ChartInk::kReceived));
      continue;
    }
    // Every day with traffic, the free ones too, in the received ink (hatched from the 9th).
    EXPECT_TRUE(NearIs(image, *chart, centre, plot.Bottom() - height / 2.0, ChartInk::kReceived));
    if (day <= 8) {
      // Solid: its ink through its height, nothing of it above it nor between it and the next.
      EXPECT_TRUE(
          Is(At(image, *chart, centre, plot.Bottom() - height / 2.0), *chart, ChartInk::kReceived));
      EXPECT_TRUE(
          Is(At(image, *chart, centre, plot.Bottom() - height + 0.5), *chart, ChartInk::kReceived));
      EXPECT_FALSE(
          Is(At(image, *chart, centre, plot.Bottom() - height - 1.5), *chart, ChartInk::kReceived));
      EXPECT_FALSE(Is(At(image, *chart, plot.left + day * slot, plot.Bottom() - 2.0), *chart,
                      ChartInk::kReceived));
    }
  }
  // The budget's line a third of the way up the cost's plot, over the empty days to come.
  const ChartBox cost = chart->Chart().plot;
  EXPECT_TRUE(NearIs(image, *chart, cost.left + 25.5 * slot, cost.Bottom() - cost.height / 3.0,
                     ChartInk::kBudget));
}

// On a screen of twice the pixels (200 %), the same bars at twice the coordinates, edges sharp:
// a pixel inside a bar's edge is the bar's colour, the pixel outside it is not.
TEST_F(PlanDialogChartTest, TheBarsAreSharpAtTwiceTheScale) {
  Open();
  auto* chart = Child<PeriodChartWidget>("chart");
  ASSERT_NE(chart, nullptr);
  QImage image(chart->size() * 2, QImage::Format_ARGB32);
  image.setDevicePixelRatio(2.0);
  image.fill(Qt::white);
  chart->render(&image);
  const ChartBox plot = chart->Chart().day_plot;
  const double slot = plot.width / 31.0;
  const auto pixel = [&](double x, double y) {
    const QPointF at = chart->ToPixels({x, y}) * 2.0;
    return image.pixelColor(static_cast<int>(at.x()), static_cast<int>(at.y()));
  };
  // The 3rd's bar (120 MB, solid): its left edge at 0.15 of its slot, its top 0.8 up.
  const double left = plot.left + (2.0 + 0.15) * slot;
  const double middle = plot.Bottom() - plot.height * 0.4;
  const double half_pixel = 0.5 / (2.0 * chart->width() / kChartWidth);
  EXPECT_TRUE(Is(pixel(left + 3.0 * half_pixel, middle), *chart, ChartInk::kReceived));
  EXPECT_FALSE(Is(pixel(left - 3.0 * half_pixel, middle), *chart, ChartInk::kReceived));
  const double top = plot.Bottom() - 0.8 * plot.height;
  const double x = plot.left + 2.5 * slot;
  const double half_pixel_down = 0.5 / (2.0 * chart->height() / kChartHeight);
  EXPECT_TRUE(Is(pixel(x, top + 3.0 * half_pixel_down), *chart, ChartInk::kReceived));
  EXPECT_FALSE(Is(pixel(x, top - 3.0 * half_pixel_down), *chart, ChartInk::kReceived));
}

TEST_F(PlanDialogChartTest, ScreenReadersHearTheFigures) {
  Open();
  auto* chart = Child<PeriodChartWidget>("chart");
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->accessibleName(), QString::fromUtf8("График расходов за период"));
  const QString nbsp = QString(QChar(0x00A0));
  const QString expected = QString::fromUtf8("Расходы за период 01.12.2026 - 31.12.2026: 1") +
                           nbsp + QString::fromUtf8("286,00 руб. из бюджета 1") + nbsp +
                           QString::fromUtf8(
                               "000,00 руб., бюджет превышен на 286,00 руб.; прогноз до конца "
                               "периода: 2") +
                           nbsp +
                           QString::fromUtf8(
                               "391,50 руб.; включённый трафик исчерпан 09.12.2026; день 20 из 31; "
                               "больше всего за день: 150,00 руб. (14.12.2026).");
  EXPECT_EQ(chart->accessibleDescription(), expected);
  EXPECT_EQ(chart->toolTip(), expected);
  // Over a day with traffic the tip is that day's; over a day without, the chart's.
  const ChartBox plot = chart->Chart().day_plot;
  const double slot = plot.width / 31.0;
  const auto tip_at = [&](double x, double y) {
    return chart->TipAt(chart->ToPixels({x, y}).toPoint());
  };
  EXPECT_EQ(tip_at(plot.left + 8.5 * slot, plot.Bottom() - 2.0),
            QString::fromUtf8("09.12.2026: получено 100 Мб, отправлено 0,0 Мб, 36,00 руб."));
  EXPECT_EQ(tip_at(plot.left + 11.5 * slot, plot.Bottom() - 2.0), expected);
}

// The next day's traffic: a refresh draws its bar.
TEST_F(PlanDialogChartTest, ARefreshDrawsTheNewDay) {
  Open();
  auto* chart = Child<PeriodChartWidget>("chart");
  ASSERT_NE(chart, nullptr);
  const ChartBox plot = chart->Chart().day_plot;
  const double centre = plot.left + 20.5 * plot.width / 31.0;  // the 21st's
  EXPECT_FALSE(
      NearIs(chart->grab().toImage(), *chart, centre, plot.Bottom() - 1.0, ChartInk::kReceived));
  LedgerContent ledger = testing::ChartLedger();
  ledger.days["eth0"][LocalDate{2026, 12, 21}] = {50 * 1048576ULL, 0, 50.0};
  model.view = MakePlanDialogView(ledger, "eth0", testing::kChartPlan, {2026, 12, 21}, 1.0, 1.0,
                                  Locale::Russian());
  dialog->Refresh();
  EXPECT_TRUE(
      NearIs(chart->grab().toImage(), *chart, centre, plot.Bottom() - 1.0, ChartInk::kReceived));
  EXPECT_NE(chart->accessibleDescription().indexOf(QString::fromUtf8("день 21 из 31")), -1);
}

// The chart alone, offscreen, under a light and a dark palette and at two sizes (the layout's
// at 100 % and at 200 %): drawn over the palette's window colour, its lines and bars in the
// inks worked out for that palette where the display list puts them.
TEST(PeriodChartWidgetTest, DrawsUnderLightAndDarkPalettesAtTwoSizes) {
  const PlanDialogView view =
      MakePlanDialogView(testing::ChartLedger(), "eth0", testing::kChartPlan, testing::kChartToday,
                         1.0, 1.0, Locale::Russian());
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(53, 53, 53));
  dark.setColor(QPalette::WindowText, Qt::white);
  QPalette light;
  light.setColor(QPalette::Window, QColor(240, 240, 240));
  light.setColor(QPalette::WindowText, Qt::black);
  for (const QPalette& palette : {light, dark}) {
    for (const double scale : {1.5, 3.0}) {
      SCOPED_TRACE(palette.color(QPalette::Window).name().toStdString() + " at " +
                   std::to_string(scale));
      PeriodChartWidget chart;
      chart.setPalette(palette);
      chart.SetChart(view.chart);
      chart.resize(static_cast<int>(kChartWidth * scale), static_cast<int>(kChartHeight * scale));
      const QImage image = chart.grab().toImage();
      ASSERT_EQ(image.size(), chart.size());
      const auto at = [&](double x, double y) {
        const QPointF pixel = chart.ToPixels({x, y});
        return image.pixelColor(static_cast<int>(pixel.x()), static_cast<int>(pixel.y()));
      };
      const auto is = [&](const QColor& colour, const layout::Rgb& rgb) {
        return std::abs(colour.red() - rgb.r) <= 8 && std::abs(colour.green() - rgb.g) <= 8 &&
               std::abs(colour.blue() - rgb.b) <= 8;
      };
      const ChartPalette inks = chart.Palette();
      EXPECT_EQ(inks.background.r, 53 + (palette == light ? 187 : 0));
      // The empty right-hand corner under the day numbers is the window's colour.
      EXPECT_TRUE(is(at(kChartWidth - 1.0, kChartHeight - 0.5), inks.background));
      // The 3rd's bar, solid, in the received ink.
      const ChartBox& days = view.chart.day_plot;
      const double slot = days.width / 31.0;
      EXPECT_TRUE(is(at(days.left + 2.5 * slot, days.Bottom() - 2.0),
                     InkColour(ChartInk::kReceived, inks)));
      // The budget's sample in its key, in the budget's ink.
      const auto key = std::find_if(view.chart.keys.begin(), view.chart.keys.end(),
                                    [](const ChartKey& k) { return k.ink == ChartInk::kBudget; });
      ASSERT_NE(key, view.chart.keys.end());
      EXPECT_TRUE(is(at(key->box.left + key->box.width / 2.0, key->box.top + key->box.height / 2.0),
                     InkColour(ChartInk::kBudget, inks)));
    }
  }
}

// The user at the pop-up menu picks "&Plan...".
void ChoosePlanFromTheMenu(QTimer& watch) {
  watch.setInterval(10);
  QObject::connect(&watch, &QTimer::timeout, [&watch] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || !menu->isVisible()) return;
    watch.stop();
    QTest::keyClick(menu, Qt::Key_P);
  });
  watch.start();
}

using testing::ShownPlanDialogs;

// Through the program's own path: "&Plan..." in the pop-up menu opens the dialog over the
// stored plan and returns with it open, and a budget typed there and taken with OK is what the
// settings hold.
TEST(PlanDialogFromTheMenuTest, ABudgetTypedInTheDialogIsStored) {
  testing::SequencedIfTableQuery table;
  table.SetRows({testing::Row("lo", 0, 0), testing::Row("eth0", 1048576, 524288)});
  testing::MemorySettingsBackend memory;
  memory.Set("Vellicor", "Plan", "Fee", "300");
  memory.Set("Vellicor", "Plan", "IncludedMB", "1024");
  SettingsStore store{memory};
  testing::FakeLogonStart logon;
  testing::FakeAppFacts facts;
  testing::FakeClock clock;
  FrontEndQt front(PlatformServices{table, store, logon, facts, clock, Locale::English(), [] {}});
  front.Tray().tray_available = [] { return true; };
  front.Start();
  QSystemTrayIcon* icon = front.Tray().Icon();
  ASSERT_NE(icon, nullptr);

  QTimer watch;
  ChoosePlanFromTheMenu(watch);
  // Under a dialog that held the call, this would return only once something closed it.
  QTimer::singleShot(5000, [] {
    for (PlanDialogQt* stuck : ShownPlanDialogs()) stuck->reject();
  });
  emit icon->activated(QSystemTrayIcon::Context);  // returns once the menu has closed
  watch.stop();

  const std::vector<PlanDialogQt*> shown = ShownPlanDialogs();
  ASSERT_EQ(shown.size(), 1U);
  PlanDialogQt* dialog = shown.front();
  EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Тариф и расходы"));
  auto* fee = dialog->findChild<QLineEdit*>(QStringLiteral("fee"));
  auto* budget = dialog->findChild<QLineEdit*>(QStringLiteral("budget"));
  auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("ok"));
  ASSERT_NE(fee, nullptr);
  ASSERT_NE(budget, nullptr);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(fee->text(), QStringLiteral("300"));
  EXPECT_EQ(budget->text(), QStringLiteral("0"));
  budget->setFocus();
  budget->selectAll();
  QTest::keyClicks(budget, "750");
  QTest::mouseClick(ok, Qt::LeftButton);

  EXPECT_EQ(store.ReadSetting("Vellicor", "Plan", "Budget", "<none>"), "750");
  EXPECT_EQ(store.ReadSetting("Vellicor", "Plan", "Fee", "<none>"), "300");
  EXPECT_EQ(front.Form().CurrentPlan().budget, 750.0);
  EXPECT_TRUE(ShownPlanDialogs().empty());
}

// The networks seen, as the settings kept them, listed in the dialog over the real form: the one
// ticked is what the settings hold as the plan's.
TEST(PlanDialogFromTheMenuTest, ANetworkTickedIsThePlans) {
  testing::SequencedIfTableQuery table;
  table.SetRows({testing::Row("lo", 0, 0), testing::Row("eth0", 1048576, 524288)});
  testing::MemorySettingsBackend memory;
  memory.Set("Vellicor", "Plan", "Budget", "500");
  memory.Set("Vellicor", "Networks", "Seen",
             "sim-uuid;Phone;yes;2026-12-12|home-uuid;Home;no;2026-12-10");
  SettingsStore store{memory};
  testing::FakeLogonStart logon;
  testing::FakeAppFacts facts;
  testing::FakeClock clock;
  FrontEndQt front(PlatformServices{table, store, logon, facts, clock, Locale::English(), [] {}});
  front.Tray().tray_available = [] { return true; };
  front.Start();
  QTimer watch;
  ChoosePlanFromTheMenu(watch);
  QTimer::singleShot(5000, [] {
    for (PlanDialogQt* stuck : ShownPlanDialogs()) stuck->reject();
  });
  QSystemTrayIcon* icon = front.Tray().Icon();
  ASSERT_NE(icon, nullptr);
  emit icon->activated(QSystemTrayIcon::Context);
  watch.stop();
  const std::vector<PlanDialogQt*> shown = ShownPlanDialogs();
  ASSERT_EQ(shown.size(), 1U);
  PlanDialogQt* dialog = shown.front();
  auto* list = dialog->findChild<QTableWidget*>(QStringLiteral("networks"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->rowCount(), 2);
  EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("Phone"));
  EXPECT_EQ(list->item(1, 0)->text(), QStringLiteral("Home"));
  EXPECT_EQ(list->item(1, 2)->text(), QStringLiteral("12/10/2026"));
  EXPECT_EQ(list->item(1, 0)->checkState(), Qt::Unchecked);
  list->setFocus();
  list->setCurrentCell(1, 0);
  QTest::keyClick(list->viewport(), Qt::Key_Space);
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);

  EXPECT_EQ(store.ReadSetting("Vellicor", "Plan", "Networks", "<none>"), "home-uuid");
  EXPECT_EQ(front.Form().CurrentPlan().networks, (std::vector<std::string>{"home-uuid"}));
  EXPECT_TRUE(ShownPlanDialogs().empty());
}

// The dialog "&Plan..." opens over the real form, found once the menu has closed.
PlanDialogQt* OpenFromTheMenu(FrontEndQt& front) {
  QTimer watch;
  ChoosePlanFromTheMenu(watch);
  QTimer::singleShot(5000, [] {
    for (PlanDialogQt* stuck : ShownPlanDialogs()) stuck->reject();
  });
  QSystemTrayIcon* icon = front.Tray().Icon();
  if (icon == nullptr) return nullptr;
  emit icon->activated(QSystemTrayIcon::Context);
  watch.stop();
  const std::vector<PlanDialogQt*> shown = ShownPlanDialogs();
  return shown.size() == 1 ? shown.front() : nullptr;
}

void TypeInto(PlanDialogQt& dialog, const char* name, const char* text) {
  auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
  ASSERT_NE(edit, nullptr) << name;
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// A free night band typed on the tariff's page and taken with OK is what the settings hold and
// what the form prices by; a band ending at 25:00 is refused with the message that names it,
// and nothing of it is stored.
TEST(PlanDialogFromTheMenuTest, ATariffTypedIsStoredAndAWrongOneIsNot) {
  testing::SequencedIfTableQuery table;
  table.SetRows({testing::Row("lo", 0, 0), testing::Row("eth0", 1048576, 524288)});
  testing::MemorySettingsBackend memory;
  memory.Set("Vellicor", "Plan", "Fee", "300");
  SettingsStore store{memory};
  testing::FakeLogonStart logon;
  testing::FakeAppFacts facts;
  testing::FakeClock clock;
  FrontEndQt front(PlatformServices{table, store, logon, facts, clock, Locale::Russian(), [] {}});
  front.Tray().tray_available = [] { return true; };
  front.Start();

  PlanDialogQt* dialog = OpenFromTheMenu(front);
  ASSERT_NE(dialog, nullptr);
  TypeInto(*dialog, "band1Start", "01:00");
  TypeInto(*dialog, "band1End", "08:00");
  TypeInto(*dialog, "band1PriceIn", "0");
  TypeInto(*dialog, "band1PriceOut", "0,5");
  auto* package = dialog->findChild<QCheckBox*>(QStringLiteral("band1Package"));
  auto* fee_rule = dialog->findChild<QComboBox*>(QStringLiteral("feeRule"));
  auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("ok"));
  ASSERT_NE(package, nullptr);
  ASSERT_NE(fee_rule, nullptr);
  ASSERT_NE(ok, nullptr);
  package->setChecked(false);
  fee_rule->setCurrentIndex(2);
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_TRUE(ShownPlanDialogs().empty());
  EXPECT_EQ(store.ReadSetting("Vellicor", "Tariff", "Band1Start", "<none>"), "01:00");
  EXPECT_EQ(store.ReadSetting("Vellicor", "Tariff", "Band1End", "<none>"), "08:00");
  EXPECT_EQ(store.ReadSetting("Vellicor", "Tariff", "Band1In", "<none>"), "0");
  EXPECT_EQ(store.ReadSetting("Vellicor", "Tariff", "Band1Out", "<none>"), "0.5");
  EXPECT_EQ(store.ReadSetting("Vellicor", "Tariff", "Band1Package", "<none>"), "0");
  EXPECT_EQ(store.ReadSetting("Vellicor", "Tariff", "FeeRule", "<none>"), "day");
  EXPECT_EQ(store.ReadSetting("Vellicor", "Plan", "Fee", "<none>"), "300");
  Tariff expected;
  expected.bands[0] = TariffBand{60, 480, 0.0, 0.5, false};
  expected.fee_rule = FeeRule::kCalendarDay;
  EXPECT_EQ(front.Form().CurrentPlan().tariff, expected);

  // Opened again, the dialog shows the tariff stored; a wrong end is refused, and neither it nor
  // the fee typed with it is stored.
  dialog = OpenFromTheMenu(front);
  ASSERT_NE(dialog, nullptr);
  auto* end = dialog->findChild<QLineEdit*>(QStringLiteral("band1End"));
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->text(), QStringLiteral("08:00"));
  TypeInto(*dialog, "band1End", "25:00");
  TypeInto(*dialog, "fee", "999");
  QString message;
  QTimer box_watch;
  box_watch.setInterval(10);
  QObject::connect(&box_watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    box_watch.stop();
    message = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  box_watch.start();
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
  box_watch.stop();
  EXPECT_EQ(message,
            QString::fromUtf8(
                "Часы 1: начало и конец - время ЧЧ:ММ от 00:00 до 23:59, не одно и то же."));
  EXPECT_EQ(ShownPlanDialogs().size(), 1U);
  EXPECT_EQ(store.ReadSetting("Vellicor", "Tariff", "Band1End", "<none>"), "08:00");
  EXPECT_EQ(store.ReadSetting("Vellicor", "Plan", "Fee", "<none>"), "300");
  EXPECT_EQ(front.Form().CurrentPlan().tariff, expected);
  dialog->reject();
}

// The operator's 100 MB typed on the period's page and noted: the form's ledger holds the
// correction dated today, the difference from our count, and the dialog's list shows it; taken
// back with "Отменить", it is gone from both.
TEST(PlanDialogFromTheMenuTest, ACorrectionTypedReachesTheLedgerAndIsTakenBack) {
  testing::SequencedIfTableQuery table;
  table.SetRows({testing::Row("lo", 0, 0), testing::Row("eth0", 1048576, 524288)});
  testing::MemorySettingsBackend memory;
  memory.Set("Vellicor", "Config", "interf1", "1");
  memory.Set("Vellicor", "Plan", "Fee", "300");
  memory.Set("Vellicor", "Plan", "IncludedMB", "1024");
  SettingsStore store{memory};
  testing::FakeLogonStart logon;
  testing::FakeAppFacts facts;
  testing::FakeClock clock;
  testing::FakeLedgerFile ledger_file;
  testing::FakeBootIdentity boot("boot-1");
  FrontEndQt front(PlatformServices{table, store, logon, facts, clock, Locale::Russian(), [] {},
                                    &ledger_file, &boot});
  front.Tray().tray_available = [] { return true; };
  front.Start();
  ASSERT_NE(front.Form().Ledger(), nullptr);
  // The first refresh reads the chosen interface by its name.
  ASSERT_TRUE(QTest::qWaitFor([&] { return front.Form().CurrentInterface() != nullptr; }, 2000));

  PlanDialogQt* dialog = OpenFromTheMenu(front);
  ASSERT_NE(dialog, nullptr);
  auto* pages = dialog->findChild<QTabWidget*>(QStringLiteral("pages"));
  ASSERT_NE(pages, nullptr);
  pages->setCurrentIndex(2);
  const LocalDate today = DateFromOle(clock.Today());
  // The table's rows carry descriptions only: the interface is known by its empty name.
  const std::string name = front.Form().ChosenName();
  const PeriodFigures before = CurrentPeriodFigures(front.Form().Ledger()->content(), name,
                                                    front.Form().CurrentPlan(), today, 0.0, 0.0);
  TypeInto(*dialog, "operatorMb", "100");
  auto* correct = dialog->findChild<QPushButton*>(QStringLiteral("correct"));
  ASSERT_NE(correct, nullptr);
  QTest::mouseClick(correct, Qt::LeftButton);

  const auto corrections = [&front, &name]() -> std::vector<Correction> {
    const auto& all = front.Form().Ledger()->content().corrections;
    EXPECT_LE(all.size(), 1U);
    const auto found = all.find(name);
    return found == all.end() ? std::vector<Correction>{} : found->second;
  };
  ASSERT_EQ(corrections().size(), 1U);
  EXPECT_EQ(corrections()[0].date, today);
  EXPECT_EQ(static_cast<double>(corrections()[0].octets) + before.billed_octets, 100.0 * 1048576.0);
  EXPECT_EQ(corrections()[0].roubles, 0.0);
  auto* list = dialog->findChild<QTableWidget*>(QStringLiteral("corrections"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->rowCount(), 1);
  EXPECT_EQ(list->item(0, 0)->text(), QString::fromUtf8(ShortDateText(today, Locale::Russian())));
  EXPECT_EQ(ShownPlanDialogs().size(), 1U);

  list->selectRow(0);
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("takeBack")), Qt::LeftButton);
  EXPECT_TRUE(corrections().empty());
  EXPECT_EQ(list->rowCount(), 0);
  dialog->reject();
}

}  // namespace
}  // namespace ombrisk
