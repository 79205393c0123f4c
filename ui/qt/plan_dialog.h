// The plan's dialog on Qt: the plan's fields, the current period's figures, its chart, its days
// and the last twelve periods, from the core's model. Not modal: the meter, the tray and the
// window go on while it is open, and it reads the model again every second for its figures,
// chart and tables.
// Its widgets stand where the core's layout table (window/plan_dialog_layout.h) puts them,
// dialog units scaled by the screen's dpi, on the four pages of a QTabWidget with the buttons
// below it; made larger, the dialog gives the room to its tables. Ctrl+Tab and Ctrl+Shift+Tab
// turn the pages from anywhere in the dialog.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <QDialog>
#include <QTimer>

#include "window/plan_dialog.h"
#include "window/plan_dialog_layout.h"

class QFormLayout;
class QLineEdit;
class QTabWidget;

namespace ombrisk {

// The dialog over the model's view. Its widgets are named as in the layout table for whoever
// looks for them: "startDay", "fee", "includedMb", "budget" and their labels; "networks" (a
// QTableWidget whose first column's items are checkable), "networksTitle", "networksNote"; the
// tariff's boxes (QLineEdit), lists (QComboBox) and ticks (QCheckBox), "band1Start" to "feeRule";
// "period", "figures" (the figures' form), the operator's "operatorMb", "operatorRoubles",
// "correct", "takeBack" and "corrections", "ledgerNotice", "chart" (a PeriodChartWidget),
// "daysTitle", "days", "periodsTitle", "periods", "openFolder", "ok", "cancel", and "pages"
// (the QTabWidget) with its pages "planPage", "tariffPage", "periodPage" and "pastPage".
class PlanDialogQt : public QDialog {
 public:
  static constexpr int kRefreshIntervalMs = 1000;

  explicit PlanDialogQt(PlanDialogModel& model, QWidget* parent = nullptr);

  // The fields as the user has them now: the plan's and the tariff's, and the operator's.
  PlanFields Fields() const;
  CorrectionFields OperatorFields() const;
  // "Учесть": the model notes the operator's figure and the period shows it, or the user is
  // told why not. "Отменить": the correction selected in the list is taken back.
  void Correct();
  void TakeBack();

  // OK: the model takes the fields and the dialog closes, or the user is told why not and
  // goes on editing.
  void accept() override;

  // Reads the model's view again and shows its period, figures, notice and tables. The fields
  // stay as the user has them: they may be half edited.
  void Refresh();
  // The model is going away (the program ends): the dialog calls it no more.
  void Detach();
  // Runs Refresh while the dialog is shown.
  const QTimer& RefreshTimer() const { return refresh_; }
  // Turns to the next page (step 1) or the one before (-1), round from the last to the first;
  // the focus goes to the new page's first control when it was on the page left.
  void TurnPage(int step);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void MakePages();
  // The widget of a control of the layout table, on `holder`, showing `text` (or the view's).
  QWidget* MakeWidget(const plan_layout::Control& control, const PlanDialogView& view,
                      std::string_view text, QWidget* holder);
  void ShowFigures(const PlanDialogView& view);
  // Every widget where the layout table puts it for the figures and the notice shown now, in
  // the dialog's size now.
  void Place();
  // The widget of the layout control of that name, or nullptr.
  QWidget* Widget(std::string_view name) const;
  QLineEdit* FirstField() const;
  void ShowMessage(const std::string& text);

  PlanDialogModel* model_;
  std::vector<QWidget*> widgets_;  // one a control of the layout table, in its order
  QTabWidget* pages_ = nullptr;
  std::vector<QWidget*> page_widgets_;  // one a page of the layout, in its order
  bool placing_ = false;
  QWidget* figures_box_ = nullptr;
  QFormLayout* figures_ = nullptr;
  bool notice_shown_ = false;
  std::vector<std::size_t> correction_indexes_;  // the view's, for the list's rows
  std::vector<NetworkTick> networks_;  // the networks offered, a row each, as first ticked
  QTimer refresh_;
};

}  // namespace ombrisk
