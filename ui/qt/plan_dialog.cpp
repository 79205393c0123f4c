#include "ui/qt/plan_dialog.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QRect>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include "base/app_title.h"
#include "ui/qt/form_window.h"
#include "ui/qt/period_chart_widget.h"
#include "ui/qt/program_icon.h"
#include "ui/qt/qt_text.h"
#include "window/plan_dialog_layout.h"

namespace ombrisk {
namespace {

using plan_layout::Kind;
// A text of the view shown as it is, never read as markup.
QLabel* PlainLabel(std::string_view text, QWidget* parent) {
  auto* label = new QLabel(ToQString(text), parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// The font and colour of a role: the main window's where it has them, else the dialog's.
void SetFontOf(QWidget& widget, plan_layout::FontRole role) {
  if (const auto font = plan_layout::FontOf(role)) widget.setFont(ToQFont(*font));
  if (const auto colour = plan_layout::ColourOf(role)) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, QColor(colour->r, colour->g, colour->b));
    widget.setPalette(palette);
  }
}

QRect ToQRect(const plan_layout::Rect& rect) {
  return {rect.left, rect.top, rect.width, rect.height};
}

// A table of texts the user reads and selects rows of, and never edits. The first column (a
// date or a period) is as wide as its texts; the figures share the rest, right-aligned.
QTableWidget* ReadOnlyTable(QWidget* parent) {
  auto* table = new QTableWidget(parent);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setTabKeyNavigation(false);
  table->setWordWrap(false);
  table->setShowGrid(false);
  table->setAlternatingRowColors(true);
  table->verticalHeader()->hide();
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
  table->horizontalHeader()->setHighlightSections(false);
  return table;
}

// Puts the texts into the table. Cells that exist are written over, so that a refresh keeps
// the user's selected row and the scroll position.
void FillTable(QTableWidget& table, const TextTable& texts) {
  const auto columns = static_cast<int>(texts.headers.size());
  QStringList headers;
  for (const std::string& header : texts.headers) headers.append(ToQString(header));
  if (table.columnCount() != columns) {
    table.setColumnCount(columns);
    QHeaderView* header = table.horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    if (columns > 0) header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  }
  table.setHorizontalHeaderLabels(headers);
  table.setRowCount(static_cast<int>(texts.rows.size()));
  for (int row = 0; row < table.rowCount(); ++row) {
    const std::vector<std::string>& cells = texts.rows[static_cast<std::size_t>(row)];
    for (int column = 0; column < columns; ++column) {
      const QString text = column < static_cast<int>(cells.size())
                               ? ToQString(cells[static_cast<std::size_t>(column)])
                               : QString();
      if (QTableWidgetItem* item = table.item(row, column)) {
        if (item->text() != text) item->setText(text);
        continue;
      }
      auto* item = new QTableWidgetItem(text);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                         : Qt::AlignRight | Qt::AlignVCenter);
      table.setItem(row, column, item);
    }
  }
}

// The texts of a tick table, the tick of each row in its first cell, which the user sets with
// the mouse or the space bar; the rest stays read-only.
void FillTickTable(QTableWidget& table, const TextTable& texts,
                   const std::vector<NetworkTick>& ticks) {
  FillTable(table, texts);
  // Words, not figures: each column's texts from its left; the name takes the room to spare.
  QHeaderView* header = table.horizontalHeader();
  for (int column = 0; column < table.columnCount(); ++column) {
    header->setSectionResizeMode(
        column, column == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    for (int row = 0; row < table.rowCount(); ++row) {
      if (QTableWidgetItem* cell = table.item(row, column)) {
        cell->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      }
    }
  }
  for (int row = 0; row < table.rowCount(); ++row) {
    QTableWidgetItem* item = table.item(row, 0);
    if (item == nullptr) continue;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    const auto index = static_cast<std::size_t>(row);
    item->setCheckState(index < ticks.size() && ticks[index].ticked ? Qt::Checked : Qt::Unchecked);
  }
}

// A page of the dialog, which has its controls placed again whenever its size changes (the
// page control gives its pages their size only once it lays itself out).
class PageWidget : public QWidget {
 public:
  PageWidget(QWidget* parent, std::function<void()> resized)
      : QWidget(parent), resized_(std::move(resized)) {}

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (resized_) resized_();
  }

 private:
  std::function<void()> resized_;
};

}  // namespace

void PlanDialogQt::MakePages() {
  pages_ = new QTabWidget(this);
  pages_->tabBar()->setObjectName(QStringLiteral("pageTabs"));
  for (const plan_layout::PageInfo& info : plan_layout::Pages()) {
    auto* page = new PageWidget(pages_, [this] { Place(); });
    page->setObjectName(ToQString(info.name));
    pages_->addTab(page, ToQString(info.caption));
    page_widgets_.push_back(page);
  }
  // Ctrl+Tab and Ctrl+Shift+Tab wherever the focus is, the buttons too.
  const auto turn = [this](const QKeySequence& keys, int step) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, step] { TurnPage(step); });
  };
  turn(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
  turn(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
  turn(QKeySequence(Qt::CTRL | Qt::Key_Backtab), -1);
}

void PlanDialogQt::TurnPage(int step) {
  const int count = pages_->count();
  if (count == 0) return;
  QWidget* left = pages_->currentWidget();
  const bool focus_on_it = left != nullptr && left->isAncestorOf(focusWidget());
  const int index = ((pages_->currentIndex() + step) % count + count) % count;
  pages_->setCurrentIndex(index);
  if (!focus_on_it) return;
  QWidget* page = pages_->widget(index);
  for (std::string_view name : plan_layout::TabOrder()) {
    QWidget* widget = Widget(name);
    if (widget != nullptr && page->isAncestorOf(widget)) {
      widget->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

QWidget* PlanDialogQt::MakeWidget(const plan_layout::Control& control, const PlanDialogView& view,
                                  std::string_view text, QWidget* holder) {
  QWidget* widget = nullptr;
  switch (control.kind) {
    case Kind::kLabel: {
      QLabel* label = PlainLabel(text, holder);
      label->setWordWrap(control.word_wrap);
      if (control.word_wrap) label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      widget = label;
      break;
    }
    case Kind::kField:
      widget = new QLineEdit(ToQString(text), holder);
      break;
    case Kind::kChoice: {
      // A list to pick from, never typed into.
      auto* choice = new QComboBox(holder);
      choice->setEditable(false);
      for (std::string_view item : control.items) choice->addItem(ToQString(item));
      if (const int* position = plan_layout::ChoiceIn(control, view.fields)) {
        choice->setCurrentIndex(*position);
      }
      widget = choice;
      break;
    }
    case Kind::kTick: {
      auto* tick = new QCheckBox(ToQString(text), holder);
      if (const bool* ticked = plan_layout::TickIn(control, view.fields)) {
        tick->setChecked(*ticked);
      }
      widget = tick;
      break;
    }
    case Kind::kFigures:
      // The rows take the area's font; they are made with the view's figures below.
      figures_box_ = new QWidget(holder);
      figures_ = new QFormLayout(figures_box_);
      widget = figures_box_;
      break;
    case Kind::kTable: {
      QTableWidget* table = ReadOnlyTable(holder);
      if (control.view_table != nullptr) FillTable(*table, view.*control.view_table);
      widget = table;
      break;
    }
    case Kind::kTickTable: {
      QTableWidget* table = ReadOnlyTable(holder);
      const std::vector<NetworkTick>* ticks = plan_layout::TicksIn(control, view.fields);
      if (control.view_table != nullptr && ticks != nullptr) {
        FillTickTable(*table, view.*control.view_table, *ticks);
        networks_ = *ticks;
      }
      widget = table;
      break;
    }
    case Kind::kChart: {
      auto* chart = new PeriodChartWidget(holder);
      chart->SetChart(view.chart);
      widget = chart;
      break;
    }
    case Kind::kButton: {
      auto* button = new QPushButton(ToQString(text), holder);
      // Enter in a field is OK.
      button->setDefault(control.default_button);
      if (control.id == plan_layout::ids::kOk) {
        connect(button, &QPushButton::clicked, this, &QDialog::accept);
      } else if (control.id == plan_layout::ids::kCancel) {
        connect(button, &QPushButton::clicked, this, &QDialog::reject);
      } else if (control.id == plan_layout::ids::kOpenFolder) {
        connect(button, &QPushButton::clicked, this, [this] {
          if (model_ != nullptr) Forward([this] { model_->OpenLedgerFolder(); });
        });
      } else if (control.id == plan_layout::ids::kCorrect) {
        // Not the default button: Enter in a field of the plan is still OK.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this] { Correct(); });
      } else if (control.id == plan_layout::ids::kTakeBack) {
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this] { TakeBack(); });
      }
      widget = button;
      break;
    }
    case Kind::kPages:
      widget = pages_;
      break;
  }
  return widget;
}

PlanDialogQt::PlanDialogQt(PlanDialogModel& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      model_(&model) {
  setObjectName(QStringLiteral("planDialog"));
  setWindowTitle(ToQString(plan_dialog::kCaption));
  setWindowIcon(ProgramIcon());
  setFont(DialogFont());
  const PlanDialogView view = model_->View();
  notice_shown_ = !view.ledger_notice.empty();
  correction_indexes_ = view.correction_indexes;
  MakePages();

  // A widget for each control of the table, in its order, on its page or on the dialog.
  for (const plan_layout::Control& control : plan_layout::Controls()) {
    const std::string_view text = plan_layout::TextOf(control, view);
    const int page = plan_layout::IndexOf(control.page);
    QWidget* holder = page >= 0 ? page_widgets_[static_cast<std::size_t>(page)] : this;
    QWidget* widget = MakeWidget(control, view, text, holder);
    widget->setObjectName(ToQString(control.name));
    SetFontOf(*widget, control.font);
    if (control.hidden_when_empty) widget->setVisible(!text.empty());
    widgets_.push_back(widget);
  }
  for (const plan_layout::Control& control : plan_layout::Controls()) {
    if (control.label_for.empty()) continue;
    if (auto* label = qobject_cast<QLabel*>(Widget(control.name))) {
      label->setBuddy(Widget(control.label_for));
    }
  }

  // The figure rows at the table's pitch: a label as wide as its column, the value beside it.
  const double dpi_x = logicalDpiX();
  const double dpi_y = logicalDpiY();
  figures_->setContentsMargins(0, 0, 0, 0);
  figures_->setSizeConstraint(QLayout::SetNoConstraint);
  figures_->setRowWrapPolicy(QFormLayout::DontWrapRows);
  figures_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  figures_->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
  figures_->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  figures_->setHorizontalSpacing(plan_layout::ToPixelsX(plan_layout::kFigureRows.gap, dpi_x));
  figures_->setVerticalSpacing(plan_layout::ToPixelsY(plan_layout::kFigureRows.pitch, dpi_y) -
                               plan_layout::ToPixelsY(plan_layout::kFigureRows.height, dpi_y));
  ShowFigures(view);

  // The page's controls (the fields, or a table, for scrolling it from the keyboard), the
  // buttons, the page control's tabs.
  QWidget* previous = nullptr;
  for (std::string_view name : plan_layout::TabOrder()) {
    QWidget* next = Widget(name);
    if (previous != nullptr && next != nullptr) setTabOrder(previous, next);
    previous = next;
  }
  if (QLineEdit* first = FirstField()) first->setFocus();

  // The table's size at the screen's dpi, and no smaller.
  const int width = plan_layout::ToPixelsX(plan_layout::kClientWidth, dpi_x);
  const int height = plan_layout::ToPixelsY(plan_layout::kClientHeight, dpi_y);
  setMinimumSize(width, height);
  resize(width, height);
  Place();

  // A refresh that comes while a handler of the form runs (a message box of its own is open)
  // waits for the next one.
  refresh_.setInterval(kRefreshIntervalMs);
  connect(&refresh_, &QTimer::timeout, this, [this] {
    if (!InForwardedCall()) Forward([this] { Refresh(); });
  });
}

QWidget* PlanDialogQt::Widget(std::string_view name) const {
  const auto controls = plan_layout::Controls();
  for (std::size_t i = 0; i < controls.size() && i < widgets_.size(); ++i) {
    if (controls[i].name == name) return widgets_[i];
  }
  return nullptr;
}

QLineEdit* PlanDialogQt::FirstField() const {
  return qobject_cast<QLineEdit*>(Widget(plan_layout::TabOrder().front()));
}

void PlanDialogQt::Place() {
  // Placing the page control resizes its pages, which place again: once is enough.
  if (placing_ || figures_ == nullptr) return;
  placing_ = true;
  const double dpi_x = logicalDpiX();
  const double dpi_y = logicalDpiY();
  const int width_now = plan_layout::FromPixelsX(width(), dpi_x);
  const int height_now = plan_layout::FromPixelsY(height(), dpi_y);
  const auto place = [&](bool on_pages, std::optional<plan_layout::Size> page) {
    const std::vector<plan_layout::Placed> placed =
        plan_layout::Arrange(figures_->rowCount(), notice_shown_, width_now, height_now, page);
    for (std::size_t i = 0; i < placed.size() && i < widgets_.size(); ++i) {
      if ((placed[i].control->page != plan_layout::Page::kNone) != on_pages) continue;
      widgets_[i]->setGeometry(ToQRect(plan_layout::ToPixels(placed[i].rect, dpi_x, dpi_y)));
      if (placed[i].control->hidden_when_empty) widgets_[i]->setVisible(placed[i].shown);
    }
  };
  // The page control and the buttons first; then the pages' controls in the area the page
  // control leaves them, once it has laid itself out (until then, the table's).
  place(false, std::nullopt);
  std::optional<plan_layout::Size> page;
  if (const QWidget* first = page_widgets_.empty() ? nullptr : page_widgets_.front();
      first != nullptr && !first->size().isEmpty()) {
    page = plan_layout::Size{plan_layout::FromPixelsX(first->width(), dpi_x),
                             plan_layout::FromPixelsY(first->height(), dpi_y)};
  }
  place(true, page);
  placing_ = false;
}

void PlanDialogQt::ShowFigures(const PlanDialogView& view) {
  // The same labels in the same order: only the values move.
  bool same = figures_->rowCount() == static_cast<int>(view.figures.size());
  for (int row = 0; same && row < figures_->rowCount(); ++row) {
    const QLayoutItem* item = figures_->itemAt(row, QFormLayout::LabelRole);
    const auto* label = item == nullptr ? nullptr : qobject_cast<QLabel*>(item->widget());
    same = label != nullptr &&
           label->text() == ToQString(view.figures[static_cast<std::size_t>(row)].first);
  }
  if (same) {
    for (int row = 0; row < figures_->rowCount(); ++row) {
      auto* value = qobject_cast<QLabel*>(figures_->itemAt(row, QFormLayout::FieldRole)->widget());
      const QString text = ToQString(view.figures[static_cast<std::size_t>(row)].second);
      if (value != nullptr && value->text() != text) value->setText(text);
    }
    return;
  }
  while (figures_->rowCount() > 0) figures_->removeRow(0);
  const plan_layout::FigureRow row = plan_layout::FigureRowAt({0, 0, 0, 0}, 0);
  const int label_width = plan_layout::ToPixelsX(row.label.width, logicalDpiX());
  const int height = plan_layout::ToPixelsY(row.label.height, logicalDpiY());
  for (const auto& [label, value] : view.figures) {
    QLabel* name = PlainLabel(label, figures_box_);
    name->setFixedSize(label_width, height);
    QLabel* shown = PlainLabel(value, figures_box_);
    shown->setFixedHeight(height);
    // The user may copy a figure out.
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    figures_->addRow(name, shown);
  }
}

void PlanDialogQt::Refresh() {
  if (model_ == nullptr) return;
  const PlanDialogView view = model_->View();
  const auto controls = plan_layout::Controls();
  for (std::size_t i = 0; i < controls.size() && i < widgets_.size(); ++i) {
    if (controls[i].view_text != nullptr) {
      auto* label = qobject_cast<QLabel*>(widgets_[i]);
      const QString text = ToQString(view.*controls[i].view_text);
      if (label != nullptr && label->text() != text) label->setText(text);
    }
    // The networks and their ticks are the user's while the dialog is open, as the fields are.
    if (controls[i].view_table != nullptr && controls[i].kind == Kind::kTable) {
      if (auto* table = qobject_cast<QTableWidget*>(widgets_[i])) {
        FillTable(*table, view.*controls[i].view_table);
      }
    }
    if (controls[i].kind == Kind::kChart) {
      if (auto* chart = dynamic_cast<PeriodChartWidget*>(widgets_[i])) chart->SetChart(view.chart);
    }
  }
  ShowFigures(view);
  notice_shown_ = !view.ledger_notice.empty();
  correction_indexes_ = view.correction_indexes;
  Place();
}

void PlanDialogQt::Detach() {
  model_ = nullptr;
  refresh_.stop();
}

void PlanDialogQt::showEvent(QShowEvent* event) {
  if (model_ != nullptr) refresh_.start();
  QDialog::showEvent(event);
}

void PlanDialogQt::hideEvent(QHideEvent* event) {
  refresh_.stop();
  QDialog::hideEvent(event);
}

void PlanDialogQt::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Place();
}

PlanFields PlanDialogQt::Fields() const {
  PlanFields fields;
  const auto controls = plan_layout::Controls();
  for (std::size_t i = 0; i < controls.size() && i < widgets_.size(); ++i) {
    if (std::string* text = plan_layout::TextIn(controls[i], fields)) {
      if (const auto* edit = qobject_cast<const QLineEdit*>(widgets_[i])) {
        *text = edit->text().toStdString();
      }
    }
    if (bool* ticked = plan_layout::TickIn(controls[i], fields)) {
      if (const auto* tick = qobject_cast<const QCheckBox*>(widgets_[i])) {
        *ticked = tick->isChecked();
      }
    }
    if (int* position = plan_layout::ChoiceIn(controls[i], fields)) {
      if (const auto* choice = qobject_cast<const QComboBox*>(widgets_[i])) {
        *position = choice->currentIndex();
      }
    }
    if (std::vector<NetworkTick>* ticks = plan_layout::TicksIn(controls[i], fields)) {
      const auto* table = qobject_cast<const QTableWidget*>(widgets_[i]);
      *ticks = networks_;
      for (std::size_t row = 0; table != nullptr && row < ticks->size(); ++row) {
        const QTableWidgetItem* item = table->item(static_cast<int>(row), 0);
        (*ticks)[row].ticked = item != nullptr && item->checkState() == Qt::Checked;
      }
    }
  }
  return fields;
}

CorrectionFields PlanDialogQt::OperatorFields() const {
  CorrectionFields fields;
  const auto controls = plan_layout::Controls();
  for (std::size_t i = 0; i < controls.size() && i < widgets_.size(); ++i) {
    if (std::string* text = plan_layout::TextIn(controls[i], fields)) {
      if (const auto* edit = qobject_cast<const QLineEdit*>(widgets_[i])) {
        *text = edit->text().toStdString();
      }
    }
  }
  return fields;
}

void PlanDialogQt::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kAppTitle), ToQString(text),
                  QMessageBox::Ok, this);
  box.setWindowIcon(ProgramIcon());
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void PlanDialogQt::Correct() {
  if (model_ == nullptr) return;
  const CorrectionFields fields = OperatorFields();
  bool noted = false;
  std::string error;
  Forward([&] { noted = model_->Correct(fields, error); });
  auto* megabytes = qobject_cast<QLineEdit*>(Widget("operatorMb"));
  auto* roubles = qobject_cast<QLineEdit*>(Widget("operatorRoubles"));
  if (noted) {
    // Noted: the boxes are ready for the next figure, and the period shows this one.
    if (megabytes != nullptr) megabytes->clear();
    if (roubles != nullptr) roubles->clear();
    Refresh();
    return;
  }
  if (!error.empty()) ShowMessage(error);
  if (megabytes != nullptr) megabytes->setFocus();
}

void PlanDialogQt::TakeBack() {
  auto* list = qobject_cast<QTableWidget*>(Widget("corrections"));
  if (model_ == nullptr || list == nullptr) return;
  const int row = list->currentRow();
  const QList<QTableWidgetItem*> selected = list->selectedItems();
  if (row < 0 || selected.isEmpty() ||
      static_cast<std::size_t>(row) >= correction_indexes_.size()) {
    return;
  }
  const std::size_t index = correction_indexes_[static_cast<std::size_t>(row)];
  Forward([&] { model_->TakeBackCorrection(index); });
  Refresh();
}

void PlanDialogQt::keyPressEvent(QKeyEvent* event) {
  // Enter in the operator's boxes notes the figure; elsewhere it is OK.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  QWidget* focus = focusWidget();
  if (enter && focus != nullptr &&
      (focus == Widget("operatorMb") || focus == Widget("operatorRoubles"))) {
    Correct();
    return;
  }
  QDialog::keyPressEvent(event);
}

void PlanDialogQt::accept() {
  if (model_ == nullptr) {
    reject();
    return;
  }
  const PlanFields fields = Fields();
  bool applied = false;
  std::string error;
  Forward([&] { applied = model_->Apply(fields, error); });
  if (applied) {
    QDialog::accept();
    return;
  }
  // A failure that escaped the model has been reported already; the user's text stays.
  if (!error.empty()) ShowMessage(error);
  if (QLineEdit* first = FirstField()) {
    first->setFocus();
    first->selectAll();
  }
}

}  // namespace ombrisk
