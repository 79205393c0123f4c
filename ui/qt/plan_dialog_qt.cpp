#include "ui/qt/plan_dialog_qt.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/app_title.h"
#include "ui/qt/form_window.h"
#include "ui/qt/qt_text.h"

namespace ombrisk {
namespace {

// The dialog's size at 96 dpi: room for ten days and half a year of periods.
constexpr int kWidth = 520;
constexpr int kHeight = 560;

// A text of the view shown as it is, never read as markup.
QLabel* PlainLabel(std::string_view text, QWidget* parent) {
  auto* label = new QLabel(ToQString(text), parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A title over a part of the dialog: the dialog font, bold.
QLabel* TitleLabel(std::string_view text, QWidget* parent) {
  QLabel* label = PlainLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

QLineEdit* FieldEdit(const std::string& text, const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(ToQString(text), parent);
  edit->setObjectName(QString::fromLatin1(name));
  // A day or an amount of roubles or megabytes: ten digits are plenty.
  edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
  return edit;
}

// A table of texts the user reads and selects rows of, and never edits. The first column (a
// date or a period) is as wide as its texts; the figures share the rest, right-aligned.
QTableWidget* ReadOnlyTable(const char* name, QWidget* parent) {
  auto* table = new QTableWidget(parent);
  table->setObjectName(QString::fromLatin1(name));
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
  // Modes are set again only when the number of columns changes. The call without an index sets
  // every section, so the exception for column 0 has to follow it, and needs a column to exist.
  if (table.columnCount() != columns) {
    table.setColumnCount(columns);
    QHeaderView* header = table.horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    if (columns > 0) header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  }
  table.setHorizontalHeaderLabels(headers);
  // Shrinking drops rows from the end with their items; growing adds rows without items, which the
  // loop below fills. Going from 30 rows to 31 rewrites 30 and creates the items of one.
  table.setRowCount(static_cast<int>(texts.rows.size()));
  for (int row = 0; row < table.rowCount(); ++row) {
    const std::vector<std::string>& cells = texts.rows[static_cast<std::size_t>(row)];
    for (int column = 0; column < columns; ++column) {
      // A row with fewer cells than there are headers is padded with empty texts, which also
      // clears what an earlier refresh left there; cells beyond the headers are not shown.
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
      // The table owns the item from here on and deletes it with its row.
      table.setItem(row, column, item);
    }
  }
}

QPushButton* Button(std::string_view text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(ToQString(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

PlanDialogQt::PlanDialogQt(PlanDialogModel& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      model_(&model) {
  setObjectName(QStringLiteral("planDialog"));
  setWindowTitle(ToQString(plan_dialog::kCaption));
  setFont(DialogFont());
  const PlanDialogView view = model_->View();

  // The plan's fields on the left, the current period's figures beside them.
  auto* fields = new QFormLayout;
  fields->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  start_day_ = FieldEdit(view.fields.start_day, "startDay", this);
  fee_ = FieldEdit(view.fields.fee, "fee", this);
  included_mb_ = FieldEdit(view.fields.included_mb, "includedMb", this);
  budget_ = FieldEdit(view.fields.budget, "budget", this);
  for (const auto& [label, edit] :
       {std::pair{plan_dialog::kStartDayLabel, start_day_}, std::pair{plan_dialog::kFeeLabel, fee_},
        std::pair{plan_dialog::kIncludedLabel, included_mb_},
        std::pair{plan_dialog::kBudgetLabel, budget_}}) {
    QLabel* caption = PlainLabel(label, this);
    caption->setBuddy(edit);
    fields->addRow(caption, edit);
  }

  // The widgets are made in the order a user tabs through them (fields, figures, tables), not
  // in the member initializers.
  figures_box_ = new QWidget(this);  // NOLINT(cppcoreguidelines-prefer-member-initializer)
  figures_box_->setObjectName(QStringLiteral("figures"));
  figures_ = new QFormLayout(figures_box_);  // NOLINT(cppcoreguidelines-prefer-member-initializer)
  figures_->setContentsMargins(0, 0, 0, 0);
  figures_->setVerticalSpacing(2);
  ShowFigures(view);
  period_ = TitleLabel(view.period, this);
  period_->setObjectName(QStringLiteral("period"));
  auto* current = new QVBoxLayout;
  current->addWidget(period_);
  current->addWidget(figures_box_);
  current->addStretch();

  auto* top = new QHBoxLayout;
  top->addLayout(fields);
  top->addSpacing(16);
  top->addLayout(current, 1);

  // Why the ledger is not kept, when it is not; nothing otherwise.
  notice_ = PlainLabel(view.ledger_notice, this);
  notice_->setObjectName(QStringLiteral("ledgerNotice"));
  notice_->setWordWrap(true);
  notice_->setVisible(!view.ledger_notice.empty());

  QLabel* days_title = TitleLabel(plan_dialog::kDaysTitle, this);
  days_title->setObjectName(QStringLiteral("daysTitle"));
  days_ = ReadOnlyTable("days", this);  // NOLINT(cppcoreguidelines-prefer-member-initializer)
  FillTable(*days_, view.days);
  QLabel* periods_title = TitleLabel(plan_dialog::kPeriodsTitle, this);
  periods_title->setObjectName(QStringLiteral("periodsTitle"));
  periods_ = ReadOnlyTable("periods", this);  // NOLINT(cppcoreguidelines-prefer-member-initializer)
  FillTable(*periods_, view.periods);

  QPushButton* open_folder = Button(plan_dialog::kOpenFolder, "openFolder", this);
  QPushButton* ok = Button(plan_dialog::kOk, "ok", this);
  QPushButton* cancel = Button(plan_dialog::kCancel, "cancel", this);
  // Enter in a field is OK.
  ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(open_folder);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  connect(open_folder, &QPushButton::clicked, this, [this] {
    if (model_ != nullptr) Forward([this] { model_->OpenLedgerFolder(); });
  });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addSpacing(6);
  layout->addWidget(notice_);
  layout->addWidget(days_title);
  layout->addWidget(days_, 3);
  layout->addSpacing(6);
  layout->addWidget(periods_title);
  layout->addWidget(periods_, 2);
  layout->addSpacing(6);
  layout->addLayout(buttons);

  // The fields, then the buttons; the tables last, for scrolling them from the keyboard.
  QWidget* const order[] = {start_day_, fee_,   included_mb_, budget_, open_folder,
                            ok,         cancel, days_,        periods_};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  start_day_->setFocus();

  const int width = kWidth * logicalDpiX() / 96;
  const int height = kHeight * logicalDpiY() / 96;
  setMinimumSize(width, height);
  resize(width, height);

  // A refresh that comes while a handler of the form runs (a message box of its own is open)
  // waits for the next one.
  refresh_.setInterval(kRefreshIntervalMs);
  connect(&refresh_, &QTimer::timeout, this, [this] {
    if (!InForwardedCall()) Forward([this] { Refresh(); });
  });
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
  for (const auto& [label, value] : view.figures) {
    QLabel* shown = PlainLabel(value, figures_box_);
    // The user may copy a figure out.
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    figures_->addRow(PlainLabel(label, figures_box_), shown);
  }
}

void PlanDialogQt::Refresh() {
  if (model_ == nullptr) return;
  const PlanDialogView view = model_->View();
  const QString period = ToQString(view.period);
  if (period_->text() != period) period_->setText(period);
  ShowFigures(view);
  notice_->setText(ToQString(view.ledger_notice));
  notice_->setVisible(!view.ledger_notice.empty());
  FillTable(*days_, view.days);
  FillTable(*periods_, view.periods);
}

void PlanDialogQt::Detach() {
  // With no model, OK closes the dialog like Cancel, the folder button does nothing, and showing
  // the dialog again does not start the timer.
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

PlanFields PlanDialogQt::Fields() const {
  return {start_day_->text().toStdString(), fee_->text().toStdString(),
          included_mb_->text().toStdString(), budget_->text().toStdString()};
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
  if (!error.empty()) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kAppTitle), ToQString(error),
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }
  start_day_->setFocus();
  start_day_->selectAll();
}

}  // namespace ombrisk
