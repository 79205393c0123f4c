/*
 * Builds the plan's dialog from one view of the model and hands the edited fields back to it. The
 * constructor lays out the fields, the figures and two tables through small helpers; later the
 * model is called for opening the ledger's folder and for applying the fields. OK and Enter both
 * arrive at accept, which closes the dialog after a successful Apply and otherwise keeps it open.
 * Cancel closes it without calling the model. The widgets are children of the dialog, which
 * deletes them.
 */
#include "window/qt/plan_dialog_qt.h"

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
#include "window/qt/form_window.h"
#include "window/qt/qt_text.h"

namespace ombrisk {
namespace {

// The dialog's size at 96 dpi: room for ten days and half a year of periods.
constexpr int kWidth = 520;
constexpr int kHeight = 560;

// A text of the view shown as it is, never read as markup.
QLabel* PlainLabel(std::string_view text, QWidget* parent) {
  auto* label = new QLabel(ToQString(text), parent);
  // QLabel's default format is a guess from the content, and a text holding tags would be
  // rendered.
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
QTableWidget* ReadOnlyTable(const TextTable& texts, const char* name, QWidget* parent) {
  const auto columns = static_cast<int>(texts.headers.size());
  auto* table = new QTableWidget(static_cast<int>(texts.rows.size()), columns, parent);
  table->setObjectName(QString::fromLatin1(name));
  QStringList headers;
  for (const std::string& header : texts.headers) headers.append(ToQString(header));
  table->setHorizontalHeaderLabels(headers);
  for (int row = 0; row < table->rowCount(); ++row) {
    const std::vector<std::string>& cells = texts.rows[static_cast<std::size_t>(row)];
    // A row with fewer texts than there are headers leaves its last cells empty; surplus texts are
    // dropped.
    for (int column = 0; column < columns && column < static_cast<int>(cells.size()); ++column) {
      auto* item = new QTableWidgetItem(ToQString(cells[static_cast<std::size_t>(column)]));
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                         : Qt::AlignRight | Qt::AlignVCenter);
      // The table owns the item from here on.
      table->setItem(row, column, item);
    }
  }
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  // Tab leaves the table for the next widget instead of stepping through the cells.
  table->setTabKeyNavigation(false);
  table->setWordWrap(false);
  table->setShowGrid(false);
  table->setAlternatingRowColors(true);
  table->verticalHeader()->hide();
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
  QHeaderView* header = table->horizontalHeader();
  header->setHighlightSections(false);
  header->setSectionResizeMode(QHeaderView::Stretch);
  // Overrides for one column the stretch just set for the whole header; a table without headers
  // has no section 0 to set.
  if (columns > 0) header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  return table;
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
      model_(model) {
  setObjectName(QStringLiteral("planDialog"));
  setWindowTitle(ToQString(plan_dialog::kCaption));
  // Set before the children are built: TitleLabel copies the font its label inherits, and
  // FieldEdit and ReadOnlyTable measure theirs for the field width and the row height.
  setFont(DialogFont());
  setModal(true);
  const PlanDialogView view = model_.View();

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
    // Ties the caption to its edit: a mnemonic in the caption, if it has one, moves the focus
    // there.
    caption->setBuddy(edit);
    fields->addRow(caption, edit);
  }

  // A widget of its own, not a bare layout, so the figures can be found by name as one form.
  auto* figures_box = new QWidget(this);
  figures_box->setObjectName(QStringLiteral("figures"));
  auto* figures = new QFormLayout(figures_box);
  figures->setContentsMargins(0, 0, 0, 0);
  figures->setVerticalSpacing(2);
  for (const auto& [label, value] : view.figures) {
    QLabel* shown = PlainLabel(value, figures_box);
    // The user may copy a figure out.
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    figures->addRow(PlainLabel(label, figures_box), shown);
  }
  QLabel* period = TitleLabel(view.period, this);
  period->setObjectName(QStringLiteral("period"));
  auto* current = new QVBoxLayout;
  current->addWidget(period);
  current->addWidget(figures_box);
  current->addStretch();

  auto* top = new QHBoxLayout;
  top->addLayout(fields);
  top->addSpacing(16);
  top->addLayout(current, 1);

  QLabel* days_title = TitleLabel(plan_dialog::kDaysTitle, this);
  days_title->setObjectName(QStringLiteral("daysTitle"));
  QTableWidget* days = ReadOnlyTable(view.days, "days", this);
  QLabel* periods_title = TitleLabel(plan_dialog::kPeriodsTitle, this);
  periods_title->setObjectName(QStringLiteral("periodsTitle"));
  QTableWidget* periods = ReadOnlyTable(view.periods, "periods", this);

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
  // Opening the folder leaves the dialog and its fields as they are.
  connect(open_folder, &QPushButton::clicked, this,
          [this] { Forward([this] { model_.OpenLedgerFolder(); }); });
  // accept is virtual, so this connection runs the override below, not QDialog's own closing.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addSpacing(6);
  layout->addWidget(days_title);
  // Spare height goes to the days and the periods in the ratio 3 to 2.
  layout->addWidget(days, 3);
  layout->addSpacing(6);
  layout->addWidget(periods_title);
  layout->addWidget(periods, 2);
  layout->addSpacing(6);
  layout->addLayout(buttons);

  // The fields, then the buttons; the tables last, for scrolling them from the keyboard.
  QWidget* const order[] = {start_day_, fee_,   included_mb_, budget_, open_folder,
                            ok,         cancel, days,         periods};
  // setTabOrder links two neighbours at a time, so the nine widgets take eight calls, starting
  // with start_day_ to fee_.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  start_day_->setFocus();

  // Multiplied before dividing: at 120 dpi this gives 520 * 120 / 96 = 650, while 120 / 96 first
  // would round down to 1 and leave 520.
  const int width = kWidth * logicalDpiX() / 96;
  const int height = kHeight * logicalDpiY() / 96;
  setMinimumSize(width, height);
  resize(width, height);
}

PlanFields PlanDialogQt::Fields() const {
  // The texts go out as typed; Apply judges them. The order must match PlanFields: the four are
  // strings, so a swap would compile and put one field's text into another.
  return {start_day_->text().toStdString(), fee_->text().toStdString(),
          included_mb_->text().toStdString(), budget_->text().toStdString()};
}

void PlanDialogQt::accept() {
  const PlanFields fields = Fields();
  // Stays false if Apply does not return normally, so the dialog then stays open.
  bool applied = false;
  std::string error;
  Forward([&] { applied = model_.Apply(fields, error); });
  if (applied) {
    // The base version hides the dialog and ends exec(); an unqualified accept() here would
    // recurse.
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
  // The focus goes back to the first field whichever one was refused, its text selected for
  // retyping.
  start_day_->setFocus();
  start_day_->selectAll();
}

// Blocks in a nested event loop until the dialog closes. The result code is dropped: an accepted
// plan has already reached the model through Apply.
void RunPlanDialog(PlanDialogModel& model) {
  PlanDialogQt dialog(model);
  dialog.exec();
}

}  // namespace ombrisk
